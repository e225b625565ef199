#include "lifecycle/lifecycle.h"

#include "data/shift_selection.h"
#include "lifecycle/host_events.h"
#include "lifecycle/startup.h"
#include "modes/language_change.h"
#include "modes/mode_selection.h"
#include "modes/operator_keys.h"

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

}  // namespace qmv
