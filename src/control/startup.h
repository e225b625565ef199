#pragma once
// Start-up of a control instance: configuration, presets and colour scheme (steps 1 to 16), then
// the layout of every element for the panel's resolution (steps 18 to 40).

namespace qmv {

struct Control;
class Procedure;

void UserControl_Initialize(Control& c);

// The layout half of the start-up; its failures belong to the start-up's own procedure.
void startupLayout(Control& c, Procedure& p);

}  // namespace qmv
