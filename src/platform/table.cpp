#include "platform/table.h"

#include <algorithm>

#include "platform/fault.h"

namespace qmv {

Table::Table(int lower1, int upper1, int lower2, int upper2)
    : holds_(true), lower1_(lower1), upper1_(upper1), lower2_(lower2), upper2_(upper2) {
  const long long n1 = std::max(0, upper1 - lower1 + 1), n2 = std::max(0, upper2 - lower2 + 1);
  cells_.resize(static_cast<std::size_t>(n1 * n2));
}

Table::Table(int lower1, int upper1, int lower2, int upper2, std::vector<Value> cells)
    : holds_(true), lower1_(lower1), upper1_(upper1), lower2_(lower2), upper2_(upper2) {
  const long long n1 = std::max(0, upper1 - lower1 + 1), n2 = std::max(0, upper2 - lower2 + 1);
  if (cells.size() != static_cast<std::size_t>(n1 * n2))
    throw Fault(err::kInvalidCall, "Invalid procedure call or argument");
  cells_ = std::move(cells);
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
  const std::size_t width = static_cast<std::size_t>(upper1_ - lower1_ + 1);
  return static_cast<std::size_t>(j - lower2_) * width + static_cast<std::size_t>(i - lower1_);
}

Value& Table::at(int i, int j) { return cells_[offset(i, j)]; }
const Value& Table::at(int i, int j) const { return cells_[offset(i, j)]; }

void Table::moveEntry(int from, int to) {
  const std::size_t a = offset(lower1_, to), b = offset(lower1_, from);
  const std::size_t width = static_cast<std::size_t>(upper1_ - lower1_ + 1);
  const auto cell = [&](std::size_t k) { return cells_.begin() + static_cast<std::ptrdiff_t>(k); };
  if (b > a) {
    std::rotate(cell(a), cell(b), cell(b + width));
  } else if (b < a) {
    std::rotate(cell(b), cell(b + width), cell(a + width));
  }
}

}  // namespace qmv
