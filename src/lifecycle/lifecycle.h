#pragma once
// The control's life as its host drives it, and all the host calls of it:
//
//   initializeControl   when the host creates the control: every element event wired to its
//                       handler, then start-up for the panel's resolution
//   showControl         each time the host shows it: the data of the selected shift connected
//   resizeControl       whenever the host changes its size
//   terminateControl    once, when the host destroys it
//   archivedShifts      what the archive dialog offers
//
// Between these the host only feeds input to the elements' events (a key's click(), the scroll
// bar's onNeuePos, the header's onSpracheGeandert, the dialog's onErgebnis) and draws the
// elements; it never calls a procedure itself.

#include <vector>

#include "control/control.h"
#include "data/archive.h"

namespace qmv {

void initializeControl(Control& c);
void showControl(Control& c);
void resizeControl(Control& c);
void terminateControl(Control& c);

}  // namespace qmv
