#pragma once
// Whether a window has a display to go to, checked before anything is created.

#include <string>

namespace qmv::panel {

// Empty when a window can be shown: a Qt platform is chosen (QT_QPA_PLATFORM) or a display is set
// (DISPLAY, WAYLAND_DISPLAY); else one line saying so and how to run headless.
std::string checkDisplay();

}  // namespace qmv::panel
