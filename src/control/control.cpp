#include "control/control.h"

namespace qmv {

Control::Control(Process& p) : process(p) {
  // The language selector looks texts up in the HMI's language system.
  ui.VWLanguage.lookup = [this](const std::string& key, std::string& text) {
    process.platform.texts.LookupText(key, text);
  };
}

}  // namespace qmv
