#include "lifecycle/lifecycle.h"

#include "data/shift_change.h"
#include "lifecycle/host_events.h"
#include "lifecycle/startup.h"

namespace qmv {

namespace {

// Every element event the control handles, connected to its handler.
void wireEvents(Control& /*c*/) {
  // FIXME: the keys, the scroll bar, the header and the shift-select dialog get their handlers
  // with the shift selection and the operator keys, which are not built yet.
}

}  // namespace

void initializeControl(Control& c) {
  wireEvents(c);
  UserControl_Initialize(c);
}

void showControl(Control& c) {
  // FIXME: UserControl_Show (the footer keys of the component's INI file, the shift keys shown)
  // takes this over with the shift selection; until then showing connects the data.
  NeueSchicht(c);
}

void resizeControl(Control& c) { UserControl_Resize(c); }

void terminateControl(Control& c) { UserControl_Terminate(c); }

}  // namespace qmv
