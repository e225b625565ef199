#pragma once
// The control's life as its host drives it, and all the host calls of it:
//
//   initializeControl   when the host creates the control: every element event wired to its
//                       handler, then start-up for the panel's resolution
//   showControl         each time the host shows it: the data of the selected shift connected
//   resizeControl       whenever the host changes its size
//   terminateControl    once, when the host destroys it
//   archivedShifts      what the archive dialog offers
//   chooseView          a reader's mode and shift instead of the operator's, before showControl
//   switchView          a reader's next mode and shift, after showControl (lifecycle/reader_view.h)
//   givenTableRows      the rows of a table a reader gives instead of a fetch (a history's sums)
//   tableRows           every entry of the ordered table with the figures of its row, after a fetch
//   tableCsv            those rows as CSV (lifecycle/table_export.h)
//   presetsWaiting      whether an operator's choice waits for the presets file (held by another
//                       program, unreadable), or the presets shown could not be read
//   retryPresets        tries again at once, never waiting for the file: the host calls it from a
//                       timer while presetsWaiting, and repaints
//
// Between these the host only feeds input to the elements' events (a key's click(), the scroll
// bar's onNeuePos, the header's onSpracheGeandert, the dialog's onErgebnis) and draws the
// elements; it never calls a procedure itself.

#include <cstdint>
#include <string>
#include <vector>

#include "control/control.h"
#include "data/archive.h"
#include "data/table_rows.h"
#include "lifecycle/reader_view.h"
#include "lifecycle/table_export.h"

namespace qmv {

void initializeControl(Control& c);
void showControl(Control& c);
void resizeControl(Control& c);
void terminateControl(Control& c);
bool presetsWaiting(const Control& c);
void retryPresets(Control& c);

// What a reader of the table (an export) looks at instead of what the operator chose: applied
// between initializeControl and showControl, it changes the view alone. Another mode reads that
// mode's presets (zoom, order, marks) and lays the table out for it; nothing is saved, so the
// operator's presets file stays as it is.
struct ViewChoice {
  std::int16_t mode = 0;   // 1..3; 0 keeps the operator's
  std::int16_t shift = 0;  // a live shift 1..7; 0 keeps the operator's
  std::string archive;     // "DDMMYYSS": the archived shift of that day, instead of a live one
};
void chooseView(Control& c, const ViewChoice& choice);

}  // namespace qmv
