#pragma once
// Faults of the panel's own, outside the control's procedures (an element that refuses a property
// while it is drawn or fed input): never swallowed, written to standard error once per distinct
// text, so that a page repainted every second does not flood it.

#include <string_view>

#include "platform/fault.h"

namespace qmv::panel {

void reportPanelFault(std::string_view doing, const Fault& fault);

}  // namespace qmv::panel
