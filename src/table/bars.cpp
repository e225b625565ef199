#include "table/bars.h"

#include <cmath>

#include "control/control.h"
#include "services/mode_table.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// Sizes one bar: clipped to the bar area, written only when the width changes (as a single), and
// hidden when less than one twip is left.
void sizeBar(Procedure& p, forms::Shape& bar, double w, float barWidth) {
  if (w > barWidth) w = barWidth;
  if (w > 0) {
    p.step([&] {
      if (bar.width() != static_cast<float>(w)) bar.setWidth(static_cast<float>(w));
    });
    p.step([&] { showIf(bar, true); });
  } else {
    p.step([&] { showIf(bar, false); });
  }
}

}  // namespace

void BalkenAnzeigen(Control& c) {
  StatusView& v = c.view;
  Elements& ui = c.ui;
  Procedure p(c.process.errors, "BalkenAnzeigen");
  const Table& t = v.FaultTable;
  const Mode* mode = modeOf(v.Modus);
  const bool second = mode && showsSecond(*mode, v.WithRejectCounter);
  const int countField = mode ? mode->countField : 1;  // without a mode the count bar reads field 1
  const double zoom = v.Zoom;
  const double barWidth = v.BarWidth;

  // Only an edited presets file gives Zoom 0: one report for the whole table, and no bars.
  const bool noScale = v.Zoom == 0;
  if (noScale) p.report(Fault::divisionByZero());

  const EntryPositions entries(t);
  p.loop(1, kRows, [&](std::int16_t i) {
    std::int16_t e = 0;
    bool empty = true;
    p.step([&] {
      empty = add16(v.ScrollOffset, i) > v.EntryCount;
      e = sub16(add16(v.ScrollOffset, i), 1);
    });
    // A row counted beyond the table's entries stands for no entry: no bars, and nothing to report.
    if (empty || noScale || !entries.holds(e)) {
      p.step([&] { showIf(ui.BalkenZeit(i), false); });
      p.step([&] { showIf(ui.BalkenAnzahl(i), false); });
      return;
    }

    // A value that cannot be read gives no bar (w stays 0).
    double w = 0;
    p.step([&] { w = std::floor(cellNumber(entries.at(countField, e)) * barWidth / zoom); });
    sizeBar(p, ui.BalkenAnzahl(i), w, v.BarWidth);

    if (second) {
      w = 0;
      if (mode->secondIsDuration) {
        // Duration in days against Zoom minutes.
        p.step([&] {
          w = std::floor(cellNumber(entries.at(mode->secondField, e)) * barWidth / (zoom * 60 / 86400));
        });
      } else {
        p.step([&] { w = std::floor(cellNumber(entries.at(mode->secondField, e)) * barWidth / zoom); });
      }
      sizeBar(p, ui.BalkenZeit(i), w, v.BarWidth);
    } else {
      p.step([&] { showIf(ui.BalkenZeit(i), false); });
    }
  });
}

}  // namespace qmv
