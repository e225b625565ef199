/*
 * Writes panel faults to standard error, dropping repeats.
 */
#include "host/panel_faults.h"

#include <iostream>
#include <set>
#include <string>

namespace qmv::panel {

void reportPanelFault(std::string_view doing, const Fault& fault) {
  reportPanelFault(doing, fault.description());
}

void reportPanelFault(std::string_view doing, std::string_view description) {
  static std::set<std::string> reported;
  std::string text = "qmv-panel: ";
  text += doing;
  text += ": ";
  text += description;
  // Texts stay in the set until the process ends; the same description under another `doing`
  // prints again.
  if (reported.insert(text).second) std::cerr << text << '\n';
}

}  // namespace qmv::panel
