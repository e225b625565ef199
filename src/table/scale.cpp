#include "table/scale.h"

#include <cmath>

#include "control/control.h"
#include "control/key_states.h"
#include "services/mode_table.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// A caption is rewritten only when the number it reads as differs from the new value.
void caption(Procedure& p, forms::Label& label, double value) {
  if (p.test([&] { return leadingNumber(label.caption()) != value; }))
    p.step([&] { label.setCaption(decimal(value)); });
}

// The sort key of the order is latched, the other one released.
void latchSortKeys(Procedure& p, forms::Key& on, forms::Key& off) {
  latch(p, on, true);
  latch(p, off, false);
}

}  // namespace

void ScalaAnzeigen(Control& c) {
  StatusView& v = c.view;
  Elements& ui = c.ui;
  Procedure p(c.process.errors, "ScalaAnzeigen");
  const Mode* mode = modeOf(v.Modus);
  const double zoom = v.Zoom;

  if (mode && mode->scaleInThirds) {
    const double d = std::floor(zoom / 3);
    caption(p, ui.Scala(2), d);
    caption(p, ui.Scala(3), 2 * d);
  } else {
    caption(p, ui.Scala(2), std::floor(zoom / 2));
  }
  caption(p, ui.Scala(4), zoom);

  // The zoom keys stop at the ends of the mode's ladder.
  setKeyState(p, ui.ZoomTaste(1), forms::KeyState::Enabled, mode && v.Zoom > mode->zoomLadder.front());
  setKeyState(p, ui.ZoomTaste(2), forms::KeyState::Enabled, mode && v.Zoom < mode->zoomLadder.back());

  if (mode && showsSecond(*mode, v.WithRejectCounter)) {
    for (int k = 1; k <= 2; ++k) {
      forms::Key& key = ui.SortTaste(k);
      if (p.test([&] { return !key.enabled(); })) {
        p.step([&] { key.setEnabled(true); });
        p.step([&] { key.refresh(); });
      }
    }
    if (p.test([&] { return v.Sort != 0 && !ui.SortTaste(1).pressed(); }))
      latchSortKeys(p, ui.SortTaste(1), ui.SortTaste(2));
    if (p.test([&] { return v.Sort == 0 && !ui.SortTaste(2).pressed(); }))
      latchSortKeys(p, ui.SortTaste(2), ui.SortTaste(1));
  }

  p.step([&] { ui.ScrollBar.setRange(v.EntryCount > kRows ? v.EntryCount : std::int16_t{kRows}); });
  p.step([&] { ui.ScrollBar.refresh(); });
}

}  // namespace qmv
