#pragma once
// The whole ordered fault table as its rows show it, for an export: every entry that the table
// counts (EntryCount, the marks first as the ordering pins them), each with the figures of its row.

#include <cstdint>
#include <string>
#include <vector>

#include "table/entry_figures.h"

namespace qmv {

struct Control;

struct TableRows {
  // False while the data are invalid (none fetched yet, a source that cannot be read, a table that
  // does not fit the mode): then there are no entries.
  bool valid = false;
  std::int16_t modus = 0;
  std::int16_t selectedShift = 0;  // 1..7, or 8 for an archived shift
  std::string source;              // the sheet the figures come from
  // The columns of the mode: the second value (a duration, or the reject counter) and MTBF/MPBF.
  bool hasSecond = false, secondIsDuration = false, hasMtbf = false;
  std::vector<EntryFigures> entries;
};

// The rows of the view's FaultTable after a fetch; a cell that cannot be read is reported as the
// screen's rows report it, and shows as they show it.
TableRows tableRows(Control& c);

}  // namespace qmv
