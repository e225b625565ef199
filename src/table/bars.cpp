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

  // Bars sized under another scale are sized again.
  const KeptBarScale scale{zoom, v.BarWidth, mode, second};
  if (!(c.keptRows.barScale == scale)) {
    for (KeptBars& kept : c.keptRows.bars) kept.valid = false;
    c.keptRows.barScale = scale;
  }

  const EntryPositions entries(t);
  p.loop(1, kRows, [&](std::int16_t i) {
    std::int16_t e = 0;
    bool empty = true;
    p.step([&] {
      empty = add16(v.ScrollOffset, i) > v.EntryCount;
      e = sub16(add16(v.ScrollOffset, i), 1);
    });
    KeptBars& kept = c.keptRows.bars[static_cast<std::size_t>(i - 1)];  // rows 1..kRows
    // A row counted beyond the table's entries stands for no entry: no bars, and nothing to report.
    if (empty || noScale || !entries.holds(e)) {
      kept.valid = false;
      p.step([&] { showIf(ui.BalkenZeit(i), false); });
      p.step([&] { showIf(ui.BalkenAnzahl(i), false); });
      return;
    }
    const Value* countCell = entries.cell(countField, e);
    const Value* secondCell = second ? entries.cell(mode->secondField, e) : nullptr;
    forms::Shape* countBar = i <= ui.BalkenAnzahl.count() ? &ui.BalkenAnzahl(i) : nullptr;
    forms::Shape* timeBar = i <= ui.BalkenZeit.count() ? &ui.BalkenZeit(i) : nullptr;
    const bool readable = countCell && CellBits::fits(*countCell) &&
                          (!second || (secondCell && CellBits::fits(*secondCell))) && countBar && timeBar;
    const CellBits countBits = readable ? CellBits::of(*countCell) : CellBits{};
    const CellBits secondBits = readable && second ? CellBits::of(*secondCell) : CellBits{};
    if (readable && kept.valid && kept.count == countBits && kept.second == secondBits &&
        kept.countChanges == countBar->changes() && kept.timeChanges == timeBar->changes())
      return;
    const std::size_t reportsBefore = p.reports();

    // A value that cannot be read gives no bar (w stays 0).
    double w = 0;
    p.step([&] { w = std::floor(cellNumber(entries.at(countField, e)) * barWidth / zoom); });
    sizeBar(p, countBar ? *countBar : ui.BalkenAnzahl(i), w, v.BarWidth);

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
      sizeBar(p, timeBar ? *timeBar : ui.BalkenZeit(i), w, v.BarWidth);
    } else {
      p.step([&] { showIf(ui.BalkenZeit(i), false); });
    }
    kept.valid = readable && p.reports() == reportsBefore;
    if (!kept.valid) return;
    kept.count = countBits;
    kept.second = secondBits;
    kept.countChanges = countBar->changes();
    kept.timeChanges = timeBar->changes();
  });
}

}  // namespace qmv
