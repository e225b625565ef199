#pragma once
// Reading the fault table's cells as the status-table procedures do: numbers with empty as 0, a
// fast path without exceptions for the cells the library delivers (numbers, dates, empty), and the
// conversion's failure only for a text that is no number.

#include <cstdint>
#include <string_view>

#include "platform/forms/element.h"
#include "platform/table.h"
#include "platform/value.h"
#include "services/error_path.h"

namespace qmv {

// The numeric value of a cell, empty as 0; a text that is no number fails (type mismatch).
inline double cellNumber(const Value& v) {
  if (v.isNumeric()) return v.number();
  if (v.isEmpty()) return 0;
  return toDouble(v);
}

// The positions of a table's entries, read once for the 19 rows: a row beyond them (marks of faults
// the table lacks can count more rows than it has) stands for no entry. Their cells are the ones the
// table's own find gives; the block of the entry read last is kept, as a row reads half a dozen
// fields of one entry, so the positions serve while the table is not changed (one procedure's
// rows).
class EntryPositions {
 public:
  explicit EntryPositions(const Table& t) : table_(&t) {
    if (t.holdsNothing()) return;
    first_ = t.lbound(2);
    last_ = t.ubound(2);
    lowerField_ = t.lbound(1);
    upperField_ = t.ubound(1);
  }
  bool holds(std::int64_t e) const { return e >= first_ && e <= last_; }
  // Field f of entry e, the cell t.at(f, e) reads, without a fault; null where t.at fails, so that
  // a step reading it there reports.
  const Value* cell(int f, int e) const {
    if (e != entry_) {
      // The entry's first field, as the table finds it: null where the entry lacks.
      block_ = table_->find(lowerField_, e);
      entry_ = e;
    }
    return block_ && f >= lowerField_ && f <= upperField_ ? block_ + (f - lowerField_) : nullptr;
  }
  // The same, read in a step: where it lacks, t.at fails with its fault.
  const Value& at(int f, int e) const {
    const Value* c = cell(f, e);
    return c ? *c : table_->at(f, e);
  }

 private:
  const Table* table_;
  std::int64_t first_ = 0, last_ = -1;  // none while the table holds nothing
  int lowerField_ = 0, upperField_ = -1;
  mutable std::int64_t entry_ = INT64_MIN;  // whose fields start at block_; none yet
  mutable const Value* block_ = nullptr;
};

// Whether the table has an entry at position e.
inline bool holdsEntry(const Table& t, std::int64_t e) { return EntryPositions(t).holds(e); }

inline bool positive(const Value& v) { return cellNumber(v) > 0; }

// Whether field f of entry e is positive; a failing read or conversion is reported under p and
// counts as not positive.
inline bool isPositive(Procedure& p, const Table& t, int f, int e) {
  bool r = false;
  p.step([&] { r = positive(t.at(f, e)); });
  return r;
}

// Writes the visibility only when it changes, so a repeat update touches nothing.
inline void showIf(forms::Element& e, bool visible) {
  if (e.visible() != visible) e.setVisible(visible);
}

}  // namespace qmv
