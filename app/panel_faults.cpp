/*
 * Builds one line from what was being done and the fault's description, printing it only the first
 * time.
 */
#include "panel_faults.h"

#include <iostream>
#include <set>
#include <string>

namespace qmv::panel {

void reportPanelFault(std::string_view doing, const Fault& fault) {
  static std::set<std::string> reported;
  std::string text = "qmv-panel: ";
  text += doing;
  text += ": ";
  text += fault.description();
  if (reported.insert(text).second) std::cerr << text << '\n';
}

}  // namespace qmv::panel
