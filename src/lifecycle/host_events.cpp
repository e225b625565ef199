#include "lifecycle/host_events.h"

#include "control/control.h"
#include "data/shift_change.h"
#include "data/shift_selection.h"
#include "services/ini_store.h"

namespace qmv {

namespace {

constexpr float kDesignHeight = 15360, kDesignWidth = 19200;  // twips of the 1280 x 1024 panel
constexpr int kFooterKeys = 10;                               // configured per machine

}  // namespace

// Each show reads the machine's footer keys from the component's own INI file again and connects
// the data of the selected shift.
void UserControl_Show(Control& c) {
  Procedure p(c.process.errors, "UserControl_Show");
  Process& process = c.process;
  StatusView& v = c.view;
  // A missing file leaves every key out of use.
  p.step([&] { OpenIni(process, p, v.OcxName + "\\" + v.OcxName + ".ini", kTrue, kFalse); });
  const std::string machine = "Machine" + std::to_string(v.MachineNumber);
  p.loop(1, kFooterKeys, [&](std::int16_t i) {
    FooterKey& key = v.FooterKeys(i - 1);
    const std::string name = "F" + std::to_string(i);
    p.step([&] { key.Enabled = InputIniBoolean(process, machine, name, kFalse); });
    if (p.test([&] { return key.Enabled != 0; })) {
      p.step([&] { key.Picture = InputIniString(process, "Footer", name, kTrue); });
    } else {
      p.step([&] { key.Picture = "Standard\\empty_" + process.screen.ResolutionText + ".gif"; });
    }
    p.step([&] { c.ui.Fusszeile.setKeyCode(i, footerKeyCode(v.MachineNumber, i)); });
  });
  p.step([&] { CloseIni(process, p); });
  p.loop(1, 8, [&](std::int16_t i) { p.step([&] { c.ui.SchichtTaste(i).setVisible(true); }); });
  p.step([&] { c.ui.ScrollBar.refresh(); });
  p.step([&] { NeueSchicht(c); });
}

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
