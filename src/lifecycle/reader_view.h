#pragma once
// What a reader of many shifts (the shift history) asks of a control it runs headless, beside
// chooseView:
//
//   switchView       the next mode and shift once the control is shown, as the mode key or the
//                    archive dialog would switch, but saving nothing; the data come with the next
//                    settle, and until then they count as invalid (the shift change marks them
//                    so), so a source that fails to open never passes the shift before it off as
//                    the one asked for
//   givenTableRows   the rows of a fault table the reader gives (sums over many shifts) in place of
//                    a fetched one, ordered as the library and the ordering order a sheet's table:
//                    by the order field of the operator's sort key, largest first, stably; the
//                    marks pinned as the mode's presets say; MTBF and MPBF from the run time and
//                    output given

#include "control/control.h"
#include "data/table_rows.h"
#include "platform/table.h"
#include "platform/value.h"

namespace qmv {

struct ViewChoice;

void switchView(Control& c, const ViewChoice& choice);

// `faults` holds the fields of the view's mode, one entry per fault (numbers, no empty cells).
TableRows givenTableRows(Control& c, Table faults, const Value& runTime, const Value& output);

}  // namespace qmv
