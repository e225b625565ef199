#include "modes/mode_selection.h"

#include "control/control.h"
#include "control/key_states.h"
#include "data/fetch.h"
#include "data/shift_change.h"
#include "modes/mode_layout.h"
#include "services/mode_table.h"
#include "services/presets.h"

namespace qmv {

// Mode keys (key number = mode number):
//   key of Modus   Pressed True   Operable False   Refresh
//   the others     Pressed False  Operable True    Refresh, in ascending order
void ModusAnzeigen(Control& c) {
  Procedure p(c.process.errors, "ModusAnzeigen");
  const Mode* mode = modeOf(c.view.Modus);
  if (!mode) return;
  forms::Key& active = c.ui.AuswahlTaste(mode->number);
  // A key that cannot be read counts as not latched, so all three are set.
  bool latched = false;
  p.step([&] { latched = active.pressed(); });
  // Already latched: the other keys are not looked at.
  if (latched) return;
  latch(p, active, true);
  for (const Mode& other : kModes)
    if (&other != mode) latch(p, c.ui.AuswahlTaste(other.number), false);
}

void AuswahlTaste_Click(Control& c, std::int16_t index) {
  Procedure p(c.process.errors, "AuswahlTaste_Click");
  StatusView& v = c.view;
  if (p.test([&] { return index == v.Modus; })) return;
  p.step([&] {
    const Flag unused = kFalse;
    FehlerAnzeigen(c, unused);
  });
  // The presets of the mode being left, with the new mode to start with.
  p.step([&] { IniSchreiben(c.process, v, index); });
  p.step([&] { v.Modus = index; });
  p.step([&] { IniLesen(c.process, v, kFalse); });
  p.step([&] { NeuerModus(c); });
  p.step([&] { NeueSchicht(c); });
}

}  // namespace qmv
