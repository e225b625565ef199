#pragma once
// The host's events after start-up: showing (footer configuration, shift keys, data connected),
// the control kept at the panel's full size, and shut-down.

namespace qmv {

struct Control;

void UserControl_Show(Control& c);
void UserControl_Resize(Control& c);
void UserControl_Terminate(Control& c);

}  // namespace qmv
