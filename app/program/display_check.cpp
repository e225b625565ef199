/*
 * Judges from the environment alone whether a window could open; a DISPLAY that is set but cannot
 * be opened passes here.
 */
#include "program/display_check.h"

#include <cstdlib>

namespace qmv::panel {

std::string checkDisplay() {
  // Set but empty counts as not set.
  const auto set = [](const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
  };
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return "";
  return "no display (DISPLAY is not set): run headless with --snapshot FILE.png or --dump FILE.json, or "
         "choose a Qt platform with QT_QPA_PLATFORM (e.g. eglfs or linuxfb on a panel without X)";
}

}  // namespace qmv::panel
