#include "lifecycle/host_events.h"

#include "control/control.h"

namespace qmv {

namespace {

constexpr float kDesignHeight = 15360, kDesignWidth = 19200;  // twips of the 1280 x 1024 panel

}  // namespace

// Whatever size the host gives, the control covers the whole panel.
void UserControl_Resize(Control& c) {
  Procedure p(c.process.errors, "UserControl_Resize");
  const ScreenGeometry& s = c.process.screen;
  p.step([&] { c.ui.surface.setHeight(kDesignHeight * s.ScaleY); });
  p.step([&] { c.ui.surface.setWidth(kDesignWidth * s.ScaleX); });
}

void UserControl_Terminate(Control& c) {
  Procedure p(c.process.errors, "UserControl_Terminate");
  StatusView& v = c.view;
  // A control that was never shown has no objects: both closes fail, are reported, and shut-down
  // goes on.
  for (std::unique_ptr<datalib::DataObject>* object : {&v.SchichtQmv, &v.DatenQmv}) {
    p.step([&] {
      if (!*object) throw Fault::objectNotSet();
      (*object)->Close();
    });
    object->reset();
  }
  // The last step reports nothing: the reporter it closes is the one reports go to.
  if (c.process.errors.ReportCount() > 0) c.process.errors.closeReporter();
}

}  // namespace qmv
