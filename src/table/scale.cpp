#include "table/scale.h"

#include <cmath>

#include "control/control.h"
#include "services/mode_table.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// A caption is rewritten only when the number it reads as differs from the new value.
void caption(Procedure& p, forms::Element& label, double value) {
  if (p.test([&] { return leadingNumber(label.caption()) != value; }))
    p.step([&] { label.setCaption(decimal(value)); });
}

// Sort key state table:        Pressed  Operable
//   the key of the order        True     False    (latched, cannot be clicked again)
//   the other key               False    True
void latch(Procedure& p, forms::Element& on, forms::Element& off) {
  p.step([&] { on.setFlag("Pressed", true); });
  p.step([&] { on.setFlag("Operable", false); });
  p.step([&] { on.setFlag("Refresh", true); });
  p.step([&] { off.setFlag("Pressed", false); });
  p.step([&] { off.setFlag("Operable", true); });
  p.step([&] { off.setFlag("Refresh", true); });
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
  setKeyState(p, ui.ZoomTaste(1), "Enabled", mode && v.Zoom > mode->zoomLadder.front());
  setKeyState(p, ui.ZoomTaste(2), "Enabled", mode && v.Zoom < mode->zoomLadder.back());

  if (mode && showsSecond(*mode, v.WithRejectCounter)) {
    for (int k = 1; k <= 2; ++k) {
      forms::Element& key = ui.SortTaste(k);
      if (p.test([&] { return !key.flag("Enabled"); })) {
        p.step([&] { key.setFlag("Enabled", true); });
        p.step([&] { key.setFlag("Refresh", true); });
      }
    }
    if (p.test([&] { return v.Sort != 0 && !ui.SortTaste(1).flag("Pressed"); }))
      latch(p, ui.SortTaste(1), ui.SortTaste(2));
    if (p.test([&] { return v.Sort == 0 && !ui.SortTaste(2).flag("Pressed"); }))
      latch(p, ui.SortTaste(2), ui.SortTaste(1));
  }

  p.step([&] { ui.ScrollBar.set("Range", Value::i16(v.EntryCount > 19 ? v.EntryCount : 19)); });
  p.step([&] { ui.ScrollBar.set("Refresh", Value::flag(true)); });
}

}  // namespace qmv
