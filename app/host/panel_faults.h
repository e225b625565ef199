#pragma once
// Faults of the panel's own, outside the control's procedures (an element that refuses a property
// while it is drawn or fed input, a part of the project refused): never swallowed, written to
// standard error once per distinct text, so that a page repainted every second does not flood it.
// The GUI thread's alone, as everything of the panel.

#include <string_view>

#include "platform/fault.h"

namespace qmv::panel {

void reportPanelFault(std::string_view doing, const Fault& fault);
void reportPanelFault(std::string_view doing, std::string_view description);

}  // namespace qmv::panel
