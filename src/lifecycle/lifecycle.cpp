#include "lifecycle/lifecycle.h"

#include "data/fetch.h"
#include "data/shift_selection.h"
#include "lifecycle/host_events.h"
#include "lifecycle/startup.h"
#include "modes/language_change.h"
#include "modes/mode_layout.h"
#include "modes/mode_selection.h"
#include "modes/operator_keys.h"
#include "services/mode_table.h"
#include "services/presets.h"
#include "table/bars.h"
#include "table/scale.h"

namespace qmv {

namespace {

// Every element event the control handles, connected to its handler.
void wireEvents(Control& c) {
  // The shift keys and the archive dialog.
  for (forms::Key& key : c.ui.SchichtTaste) key.onClick = [&c](std::int16_t i) { SchichtTaste_Click(c, i); };
  c.ui.QMVShiftSelect.onErgebnis = [&c](const std::string& result) { QMVShiftSelect_Ergebnis(c, result); };
  // The mode keys and the table's own keys, each click with the key's index.
  for (forms::Key& key : c.ui.AuswahlTaste) key.onClick = [&c](std::int16_t i) { AuswahlTaste_Click(c, i); };
  for (forms::Key& key : c.ui.ZoomTaste) key.onClick = [&c](std::int16_t i) { ZoomTaste_Click(c, i); };
  for (forms::Key& key : c.ui.SortTaste) key.onClick = [&c](std::int16_t i) { SortTaste_Click(c, i); };
  for (forms::Key& key : c.ui.MTaste) key.onClick = [&c](std::int16_t i) { MTaste_Click(c, i); };
  c.ui.ScrollBar.onNeuePos = [&c](std::int16_t position) { ScrollBar_NeuePos(c, position); };
  c.ui.Header.onSpracheGeandert = [&c](std::int16_t unused) { Header_SpracheGeandert(c, unused); };
}

}  // namespace

void initializeControl(Control& c) {
  wireEvents(c);
  UserControl_Initialize(c);
}

void showControl(Control& c) { UserControl_Show(c); }

void resizeControl(Control& c) { UserControl_Resize(c); }

void terminateControl(Control& c) { UserControl_Terminate(c); }

bool presetsWaiting(const Control& c) { return presetsWaiting(c.view); }

void retryPresets(Control& c) {
  if (!retryPresets(c.process, c.view)) return;
  // Marks and order decide which entries the rows show; the zoom, the scale and the bars.
  Procedure p(c.process.errors, "retryPresets");
  p.step([&] { HoleDaten(c); });
  p.step([&] { ScalaAnzeigen(c); });
  p.step([&] { BalkenAnzeigen(c); });
}

void chooseView(Control& c, const ViewChoice& choice) {
  Procedure p(c.process.errors, "chooseView");
  StatusView& v = c.view;
  // As a press of the mode key would, but for saving the presets of the mode left.
  if (modeOf(choice.mode) && choice.mode != v.Modus) {
    p.step([&] { v.Modus = choice.mode; });
    p.step([&] { IniLesen(c.process, v, kFalse); });
    p.step([&] { NeuerModus(c); });
  }
  if (!choice.archive.empty()) {
    p.step([&] { v.SelectedShift = 8; });
    p.step([&] { v.ArchiveDate = choice.archive; });
  } else if (choice.shift >= 1 && choice.shift <= 7) {
    p.step([&] { v.SelectedShift = choice.shift; });
  }
}

}  // namespace qmv
