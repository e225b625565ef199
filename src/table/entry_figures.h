#pragma once
// What one entry of the ordered fault table shows in its row (EntryFigures, control/kept_rows.h):
// for the export of the whole table, and for the screen's 19 rows, which keep them from one update
// to the next.

#include <cstdint>

#include "control/kept_rows.h"

namespace qmv {

struct Control;
class EntryPositions;
class Procedure;

// The figures of entry `e` of the view's FaultTable (after WerteSortieren). A cell that cannot be
// read or converted is reported under `p` and shows as a cell without value.
EntryFigures entryFigures(Procedure& p, const Control& c, std::int16_t e);
// The same, with the positions of the view's FaultTable read once for many entries.
EntryFigures entryFigures(Procedure& p, const Control& c, const EntryPositions& entries, std::int16_t e);

// The same figures for row `row` (1..19) showing entry `e`. A part whose cell and settings (mode,
// reject counter, run time, output count, machine prefix, texts and language) are those of the
// row's last fill is kept from then: a repeat update formats and looks up nothing. Number and
// designation of a fault that another row showed under the same settings are taken from there, as
// entries move between rows. A part that reported is made again each time, so its failure is
// reported again.
const EntryFigures& rowFigures(Procedure& p, Control& c, const EntryPositions& entries, int row,
                               std::int16_t e);

}  // namespace qmv
