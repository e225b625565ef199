#include "lifecycle/lifecycle.h"

#include "data/shift_selection.h"
#include "lifecycle/host_events.h"
#include "lifecycle/startup.h"

namespace qmv {

namespace {

// Every element event the control handles, connected to its handler.
void wireEvents(Control& c) {
  // Shift selection.
  for (forms::Key& key : c.ui.SchichtTaste) key.onClick = [&c](std::int16_t i) { SchichtTaste_Click(c, i); };
  c.ui.QMVShiftSelect.onErgebnis = [&c](const std::string& result) { QMVShiftSelect_Ergebnis(c, result); };
  // FIXME: the table's keys, the scroll bar and the header get their handlers with the operator
  // keys, which are not built yet.
}

}  // namespace

void initializeControl(Control& c) {
  wireEvents(c);
  UserControl_Initialize(c);
}

void showControl(Control& c) { UserControl_Show(c); }

void resizeControl(Control& c) { UserControl_Resize(c); }

void terminateControl(Control& c) { UserControl_Terminate(c); }

}  // namespace qmv
