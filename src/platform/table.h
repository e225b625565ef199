#pragma once
// Table: the two-dimensional table of Values that the data library delivers, with lower and upper
// bounds per index, or "holds nothing" (distinct from a table whose elements are empty). A plain
// value: a copy is a copy of every cell. Elements of one entry (second index) lie together, so
// moving an entry moves one block.

#include <cstddef>
#include <vector>

#include "platform/value.h"

namespace qmv {

class Table {
 public:
  using Cells = std::vector<Value>;

  Table() = default;  // holds nothing
  Table(int lower1, int upper1, int lower2, int upper2);
  // The same bounds, taking over `cells` entry by entry (all fields of the first entry, then the
  // next); a count that does not fit the bounds is an invalid call.
  Table(int lower1, int upper1, int lower2, int upper2, Cells cells);

  bool holdsNothing() const { return !holds_; }
  // Holds nothing from here on, keeping the memory of its cells for takeCells.
  void clear();
  // The cells, entry by entry, with their memory; the table then holds nothing. Whoever fills the
  // same table on every update (the library) reuses that memory instead of faulting in new pages.
  Cells takeCells();
  // Bounds of index 1 or 2; a table that holds nothing fails with a type mismatch.
  int lbound(int dimension) const;
  int ubound(int dimension) const;

  // Element (i, j); outside the bounds (or holding nothing) is a subscript fault. Inline: the
  // ordering and the display read many cells on each update.
  Value& at(int i, int j) { return cells_[offset(i, j)]; }
  const Value& at(int i, int j) const { return cells_[offset(i, j)]; }

  // Position first + k receives the entry that stood at position order[k]; the others stay. The
  // order must name each of the positions first .. first + size - 1 once (else an invalid call, and
  // nothing changes). Each entry is moved once, in place, instead of shifting entries one by one.
  void reorderEntries(int first, const std::vector<int>& order);

 private:
  std::size_t offset(int i, int j) const {
    if (!holds_ || i < lower1_ || i > upper1_ || j < lower2_ || j > upper2_) throwSubscript();
    return static_cast<std::size_t>(j - lower2_) * width() + static_cast<std::size_t>(i - lower1_);
  }
  [[noreturn]] static void throwSubscript();
  std::size_t width() const { return static_cast<std::size_t>(upper1_ - lower1_ + 1); }

  bool holds_ = false;
  int lower1_ = 0, upper1_ = -1, lower2_ = 0, upper2_ = -1;
  Cells cells_;
};

}  // namespace qmv
