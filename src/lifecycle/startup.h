#pragma once
// Start-up of a control instance: configuration, presets and colour scheme, then the layout of every
// element for the panel's resolution and the first table layout.

namespace qmv {

struct Control;
class Procedure;

void UserControl_Initialize(Control& c);

// The layout half of the start-up; its failures belong to the start-up's own procedure.
void startupLayout(Control& c, Procedure& p);

}  // namespace qmv
