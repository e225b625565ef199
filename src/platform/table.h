#pragma once
// Table: the two-dimensional table of Values that the data library delivers, with lower and upper
// bounds per index, or "holds nothing" (distinct from a table whose elements are empty).
// Elements of one entry (second index) lie together, so moving an entry moves one block.

#include <vector>

#include "platform/value.h"

namespace qmv {

class Table {
 public:
  Table() = default;  // holds nothing
  Table(int lower1, int upper1, int lower2, int upper2);
  // The same bounds, taking over `cells` entry by entry (all fields of the first entry, then the
  // next); a count that does not fit the bounds is an invalid call.
  Table(int lower1, int upper1, int lower2, int upper2, std::vector<Value> cells);

  bool holdsNothing() const { return !holds_; }
  void clear();
  // Bounds of index 1 or 2; a table that holds nothing fails with a type mismatch.
  int lbound(int dimension) const;
  int ubound(int dimension) const;

  // Element (i, j); outside the bounds (or holding nothing) is a subscript fault.
  Value& at(int i, int j);
  const Value& at(int i, int j) const;

  // Moves entry `from` to position `to`, all fields together; the entries between shift one place
  // towards the end (from > to) or towards the start (from < to), so every entry stays exactly once.
  // Either index outside the bounds is a subscript fault and nothing moves.
  void moveEntry(int from, int to);

 private:
  std::size_t offset(int i, int j) const;
  bool holds_ = false;
  int lower1_ = 0, upper1_ = -1, lower2_ = 0, upper2_ = -1;
  std::vector<Value> cells_;
};

}  // namespace qmv
