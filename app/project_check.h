#pragma once
// What the panel checks before it creates anything: that --project names a panel project, and that
// a window has a display to go to. Each problem is one line for the operator, naming what to do.

#include <filesystem>
#include <string>

namespace qmv::panel {

// Empty when `folder` is a panel project the panel can start on; else one line naming the folder and
// what it lacks. Reads only: nothing is created, whatever the answer.
std::string checkProject(const std::filesystem::path& folder);

// Empty when a window can be shown: a Qt platform is chosen (QT_QPA_PLATFORM) or a display is set
// (DISPLAY, WAYLAND_DISPLAY); else one line saying so and how to run headless.
std::string checkDisplay();

}  // namespace qmv::panel
