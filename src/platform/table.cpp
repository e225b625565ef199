#include "platform/table.h"

#include <algorithm>
#include <limits>

#include "platform/fault.h"

namespace qmv {

namespace {

std::size_t cellCount(int lower1, int upper1, int lower2, int upper2) {
  const long long n1 = std::max(0, upper1 - lower1 + 1), n2 = std::max(0, upper2 - lower2 + 1);
  return static_cast<std::size_t>(n1 * n2);
}

Fault invalidCall() { return Fault(err::kInvalidCall, "Invalid procedure call or argument"); }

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
  if (cells.size() != cellCount(lower1, upper1, lower2, upper2)) throw invalidCall();
  if (!cells.empty()) {
    cells_ = std::make_shared<Cells>(std::move(cells));
    own_ = true;
  }
}

Table Table::sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<const Cells> cells) {
  if ((cells ? cells->size() : 0) != cellCount(lower1, upper1, lower2, upper2)) throw invalidCall();
  Table t;
  t.holds_ = true;
  t.lower1_ = lower1;
  t.upper1_ = upper1;
  t.lower2_ = lower2;
  t.upper2_ = upper2;
  if (cells && !cells->empty()) t.cells_ = std::move(cells);
  return t;
}

Table Table::sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<const Cells> cells,
                     std::shared_ptr<const Places> places) {
  Table t = sharing(lower1, upper1, lower2, upper2, std::move(cells));
  const std::size_t entries = t.entries();
  if (!places || places->size() != entries) throw invalidCall();
  std::vector<char> seen(entries, 0);
  for (std::uint32_t entry : *places) {
    if (entry >= entries || seen[entry]) throw invalidCall();
    seen[entry] = 1;
  }
  if (t.cells_) t.places_ = std::move(places);
  return t;
}

Table Table::sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<const Cells> cells,
                     std::shared_ptr<const Places> places, std::shared_ptr<Unread> unread) {
  if (unread && (!cells || unread->cells() != cells->size())) throw invalidCall();
  Table t = places ? sharing(lower1, upper1, lower2, upper2, std::move(cells), std::move(places))
                   : sharing(lower1, upper1, lower2, upper2, std::move(cells));
  if (t.cells_) t.unread_ = std::move(unread);
  return t;
}

Table::Unread::Unread(std::size_t cells, std::shared_ptr<const CellSource> source)
    : cells_(cells), bits_((cells + 63) / 64, ~std::uint64_t{0}), source_(std::move(source)) {}

const Value& Table::readCell(std::size_t k) const {
  // The buffer was made writable and is only shared: filling in a cell that every holder would read
  // the same changes nothing any of them sees.
  Value& cell = const_cast<Value&>((*cells_)[k]);
  cell = unread_->source().read(k);
  unread_->clear(k);
  return cell;
}

void Table::CellSource::readEvery(std::size_t first, std::size_t step, Cells& cells, Unread& unread) const {
  for (std::size_t k = first; k < cells.size(); k += step) {
    if (!unread.has(k)) continue;
    cells[k] = read(k);
    unread.clear(k);
  }
}

void Table::CellSource::numbersEvery(std::size_t first, std::size_t step, const Unread& unread,
                                     double* out) const {
  for (std::size_t k = first; k < unread.cells(); k += step, ++out)
    if (unread.has(k)) *out = numberOf(read(k));
}

std::vector<double> Table::fieldNumbers(int i) const {
  if (!holds_ || i < lower1_ || i > upper1_) throwSubscript();
  const std::size_t n = entries(), w = width(), field = static_cast<std::size_t>(i - lower1_);
  if (n == 0) return {};
  std::vector<double> stored(n);
  bool pending = false;
  for (std::size_t e = 0, k = field; e < n; ++e, k += w) {
    if (unread_ && unread_->has(k)) {
      pending = true;
      continue;
    }
    stored[e] = numberOf((*cells_)[k]);
  }
  if (pending) unread_->source().numbersEvery(field, w, *unread_, stored.data());
  if (!places_) return stored;
  std::vector<double> positioned(n);
  for (std::size_t j = 0; j < n; ++j) positioned[j] = stored[(*places_)[j]];
  return positioned;
}

void Table::readAll() {
  unread_->source().readEvery(0, 1, const_cast<Cells&>(*cells_), *unread_);  // see readCell
  unread_.reset();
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

void Table::throwSubscript() { throw Fault::subscript(); }

Table::Cells& Table::writable() {
  // A table with bounds but no cells has nothing to write; offset() has refused every index then.
  if (unread_) readAll();  // a copy of its own must hold values, not cells still to be read
  if (places_) {
    // Written in place from now on: the cells are laid out in their positions again.
    const Cells& stored = *cells_;
    const std::size_t w = width();
    auto laidOut = std::make_shared<Cells>();
    laidOut->reserve(stored.size());
    for (std::uint32_t entry : *places_) {
      const auto first = stored.begin() + static_cast<std::ptrdiff_t>(entry * w);
      laidOut->insert(laidOut->end(), first, first + static_cast<std::ptrdiff_t>(w));
    }
    cells_ = std::move(laidOut);
    places_.reset();
    own_ = true;
  } else if (!own_ || cells_.use_count() > 1) {
    cells_ = std::make_shared<Cells>(*cells_);
    own_ = true;
  }
  // Made here as a non-const vector and held by no one else: writing it is sound.
  return const_cast<Cells&>(*cells_);
}

Value& Table::at(int i, int j) {
  offset(i, j);  // first: a table without cells refuses every index
  Cells& cells = writable();
  return cells[offset(i, j)];  // where writable() laid the entry out
}

void Table::moveEntry(int from, int to) {
  if (offset(lower1_, to) == offset(lower1_, from)) return;
  Cells& cells = writable();
  const std::size_t a = offset(lower1_, to), b = offset(lower1_, from);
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
  if (!holds_ || first < lower2_ || last > upper2_) throw invalidCall();
  // The order as it stands is the common case (no marks, nothing gathered): nothing to check.
  std::size_t unmoved = 0;
  while (unmoved < order.size() && order[unmoved] == first + static_cast<int>(unmoved)) ++unmoved;
  if (unmoved == order.size()) return;
  std::vector<char> seen(order.size(), 0);
  for (const int from : order) {
    if (from < first || from > last || seen[static_cast<std::size_t>(from - first)]) throw invalidCall();
    seen[static_cast<std::size_t>(from - first)] = 1;
  }
  if (!cells_) return;
  // Positions outside first..last keep their entries; position first + k takes order[k]'s.
  const auto placeOf = [&](int j) { return static_cast<std::uint32_t>(storedEntry(j)); };
  auto places = std::make_shared<Places>();
  places->reserve(entries());
  for (int j = lower2_; j < first; ++j) places->push_back(placeOf(j));
  for (int from : order) places->push_back(placeOf(from));
  for (int j = last + 1; j <= upper2_; ++j) places->push_back(placeOf(j));
  places_ = std::move(places);
}

}  // namespace qmv
