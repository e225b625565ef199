/*
 * Copies the view's fault table into one TableRows value. Mode, shift and source name are filled
 * in first, so they are there even when the function returns early without entries.
 */
#include "data/table_rows.h"

#include <algorithm>

#include "control/control.h"
#include "data/shift_change.h"
#include "services/mode_table.h"
#include "table/table_values.h"

namespace qmv {

TableRows tableRows(Control& c) {
  Procedure p(c.process.errors, "tableRows");
  const StatusView& v = c.view;
  TableRows rows;
  rows.modus = v.Modus;
  rows.selectedShift = v.SelectedShift;
  p.step([&] { rows.source = shiftSourceName(c); });
  const Mode* mode = modeOf(v.Modus);
  if (!mode || v.DataInvalid != 0) return rows;
  rows.valid = true;
  rows.hasSecond = showsSecond(*mode, v.WithRejectCounter);
  rows.secondIsDuration = mode->secondIsDuration;
  rows.hasMtbf = mode->showsMtbf;
  // Marks of faults the table lacks can count entries beyond it: like their rows, they show nothing.
  rows.entries.reserve(static_cast<std::size_t>(std::max<std::int16_t>(v.EntryCount, 0)));
  const EntryPositions entries(v.FaultTable);
  p.loop(0, static_cast<std::int64_t>(v.EntryCount) - 1, [&](std::int16_t e) {
    // An entry that is passed over leaves no gap, so an index into rows.entries need not be the
    // entry's index in FaultTable.
    if (entries.holds(e)) rows.entries.push_back(entryFigures(p, c, entries, e));
  });
  return rows;
}

}  // namespace qmv
