#include "platform/table.h"

#include <algorithm>

#include "platform/fault.h"

namespace qmv {

namespace {

std::size_t cellCount(int lower1, int upper1, int lower2, int upper2) {
  const long long n1 = std::max(0, upper1 - lower1 + 1), n2 = std::max(0, upper2 - lower2 + 1);
  return static_cast<std::size_t>(n1 * n2);
}

}  // namespace

Table::Table(int lower1, int upper1, int lower2, int upper2)
    : holds_(true), lower1_(lower1), upper1_(upper1), lower2_(lower2), upper2_(upper2) {
  const std::size_t n = cellCount(lower1, upper1, lower2, upper2);
  if (n > 0) {
    cells_ = std::make_shared<Cells>(n);
    own_ = true;
  }
}

Table::Table(int lower1, int upper1, int lower2, int upper2, Cells cells)
    : holds_(true), lower1_(lower1), upper1_(upper1), lower2_(lower2), upper2_(upper2) {
  if (cells.size() != cellCount(lower1, upper1, lower2, upper2))
    throw Fault(err::kInvalidCall, "Invalid procedure call or argument");
  if (!cells.empty()) {
    cells_ = std::make_shared<Cells>(std::move(cells));
    own_ = true;
  }
}

Table Table::sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<const Cells> cells) {
  if ((cells ? cells->size() : 0) != cellCount(lower1, upper1, lower2, upper2))
    throw Fault(err::kInvalidCall, "Invalid procedure call or argument");
  Table t;
  t.holds_ = true;
  t.lower1_ = lower1;
  t.upper1_ = upper1;
  t.lower2_ = lower2;
  t.upper2_ = upper2;
  if (cells && !cells->empty()) t.cells_ = std::move(cells);
  return t;
}

void Table::clear() { *this = Table(); }

int Table::lbound(int dimension) const {
  if (!holds_) throw Fault::typeMismatch();
  if (dimension == 1) return lower1_;
  if (dimension == 2) return lower2_;
  throw Fault::subscript();
}

int Table::ubound(int dimension) const {
  if (!holds_) throw Fault::typeMismatch();
  if (dimension == 1) return upper1_;
  if (dimension == 2) return upper2_;
  throw Fault::subscript();
}

std::size_t Table::offset(int i, int j) const {
  if (!holds_ || i < lower1_ || i > upper1_ || j < lower2_ || j > upper2_) throw Fault::subscript();
  return static_cast<std::size_t>(j - lower2_) * width() + static_cast<std::size_t>(i - lower1_);
}

Table::Cells& Table::writable() {
  // A table with bounds but no cells has nothing to write; offset() has refused every index then.
  if (!own_ || cells_.use_count() > 1) {
    cells_ = std::make_shared<Cells>(*cells_);
    own_ = true;
  }
  // Made here as a non-const vector and held by no one else: writing it is sound.
  return const_cast<Cells&>(*cells_);
}

Value& Table::at(int i, int j) {
  const std::size_t k = offset(i, j);
  return writable()[k];
}

const Value& Table::at(int i, int j) const {
  const std::size_t k = offset(i, j);  // first: a table without cells refuses every index
  return (*cells_)[k];
}

void Table::moveEntry(int from, int to) {
  const std::size_t a = offset(lower1_, to), b = offset(lower1_, from);
  if (a == b) return;
  Cells& cells = writable();
  const std::size_t w = width();
  const auto cell = [&](std::size_t k) { return cells.begin() + static_cast<std::ptrdiff_t>(k); };
  if (b > a) {
    std::rotate(cell(a), cell(b), cell(b + w));
  } else {
    std::rotate(cell(b), cell(b + w), cell(a + w));
  }
}

void Table::reorderEntries(int first, const std::vector<int>& order) {
  if (order.empty()) return;
  const int last = first + static_cast<int>(order.size()) - 1;
  const auto invalid = [] { return Fault(err::kInvalidCall, "Invalid procedure call or argument"); };
  if (!holds_ || first < lower2_ || last > upper2_) throw invalid();
  std::vector<char> seen(order.size(), 0);
  bool moves = false;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int from = order[k];
    if (from < first || from > last || seen[static_cast<std::size_t>(from - first)]) throw invalid();
    seen[static_cast<std::size_t>(from - first)] = 1;
    moves = moves || from != first + static_cast<int>(k);
  }
  if (!moves || !cells_) return;
  const Cells& source = *cells_;
  const std::size_t w = width(), head = static_cast<std::size_t>(first - lower2_);
  auto out = std::make_shared<Cells>();
  Cells& cells = *out;
  cells.reserve(source.size());
  const auto copy = [&](std::size_t from, std::size_t count) {
    for (std::size_t k = from; k < from + count; ++k) cells.push_back(source[k]);
  };
  copy(0, head * w);
  for (int from : order) copy(static_cast<std::size_t>(from - lower2_) * w, w);
  copy((head + order.size()) * w, source.size() - (head + order.size()) * w);
  cells_ = std::move(out);
  own_ = true;
}

}  // namespace qmv
