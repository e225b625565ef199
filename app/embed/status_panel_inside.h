#pragma once
// What a StatusPanel is made of: the panel's runtime, its input and its page.

#include "embed/status_panel.h"
#include "host/panel_runtime.h"
#include "input/panel_input.h"
#include "view/panel_widget.h"

namespace qmv::panel {

struct StatusPanel::Inside {
  explicit Inside(const std::filesystem::path& project);

  PanelRuntime runtime;
  PanelInput input;
  PanelWidget* page = nullptr;  // a child of the StatusPanel
};

}  // namespace qmv::panel
