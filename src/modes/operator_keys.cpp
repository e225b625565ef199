#include "modes/operator_keys.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "control/control.h"
#include "data/fetch.h"
#include "services/mode_table.h"
#include "services/presets.h"
#include "table/bars.h"
#include "table/scale.h"
#include "table/table_values.h"
#include "table/value_display.h"

// Sections: helpers, ZoomTaste_Click, SortTaste_Click, ScrollBar_NeuePos, MTaste_Click.

namespace qmv {

namespace {

// --- helpers --------------------------------------------------------------------------------------

void fetch(Control& c, Procedure& p) {
  p.step([&] { HoleDaten(c); });
}

std::vector<std::int16_t> marksOf(const StatusView& v) {
  std::vector<std::int16_t> marks;
  for (std::int16_t i = 0; i < v.NumberOfTags && i <= v.Tag.upper(); ++i) marks.push_back(v.Tag(i));
  return marks;
}

// The presets of the current mode; the stored start mode stays what it is. What another panel
// changed meanwhile comes back with the save and is shown as well: `fetched` says whether the
// press fetches anyway.
void save(Control& c, Procedure& p, bool fetched) {
  const StatusView& v = c.view;
  const std::int16_t zoom = v.Zoom;
  const Flag sort = v.Sort;
  const std::vector<std::int16_t> marks = marksOf(v);
  p.step([&] {
    const std::int16_t modus = c.view.Modus;
    IniSchreiben(c.process, c.view, modus);
  });
  if (!fetched && (sort != v.Sort || marks != marksOf(v))) fetch(c, p);
  if (fetched && zoom != v.Zoom) {
    p.step([&] { ScalaAnzeigen(c); });
    p.step([&] { BalkenAnzeigen(c); });
  }
}

}  // namespace

// --- ZoomTaste_Click ------------------------------------------------------------------------------

void ZoomTaste_Click(Control& c, std::int16_t index) {
  Procedure p(c.process.errors, "ZoomTaste_Click");
  std::int16_t& zoom = c.view.Zoom;
  // A value off the ladder (an edited presets file) stays where it is, and so does either end.
  p.step([&] {
    const auto ladder = zoomLadderOf(c.view.Modus);
    const auto at = std::find(ladder.begin(), ladder.end(), zoom);
    if (at == ladder.end()) return;
    if (index == 1 && at != ladder.begin()) zoom = *(at - 1);
    if (index == 2 && at + 1 != ladder.end()) zoom = *(at + 1);
  });
  // Saved and redrawn also when nothing changed.
  save(c, p, false);
  p.step([&] { ScalaAnzeigen(c); });
  p.step([&] { BalkenAnzeigen(c); });
}

// --- SortTaste_Click ------------------------------------------------------------------------------

void SortTaste_Click(Control& c, std::int16_t index) {
  Procedure p(c.process.errors, "SortTaste_Click");
  Flag& sort = c.view.Sort;
  // Only a change is saved and fetched.
  const bool change = (index == 1 && sort == kFalse) || (index == 2 && sort != kFalse);
  if (!change) return;
  p.step([&] { sort = index == 1 ? kTrue : kFalse; });
  save(c, p, true);
  fetch(c, p);
}

// --- ScrollBar_NeuePos ----------------------------------------------------------------------------

void ScrollBar_NeuePos(Control& c, std::int16_t position) {
  Procedure p(c.process.errors, "ScrollBar_NeuePos");
  p.step([&] { c.view.ScrollOffset = sub16(position, 1); });
  p.step([&] { WerteAnzeigen(c); });
  p.step([&] { BalkenAnzeigen(c); });
  p.step([&] { ScalaAnzeigen(c); });
}

// --- MTaste_Click ---------------------------------------------------------------------------------

// Marks are the fault numbers in Tag places 0 .. NumberOfTags - 1, in the order of marking:
//   not marked yet    appended; refused with a message while all 1001 places are in use
//   marked            its place removed, the later ones move down one place
// NumberOfTags always counts the stored numbers.
void MTaste_Click(Control& c, std::int16_t index) {
  Procedure p(c.process.errors, "MTaste_Click");
  StatusView& v = c.view;

  // Entry e (from 1) stands at index e - 1. A row beyond the last entry is empty.
  std::int16_t e = 0;
  if (p.test([&] {
        e = add16(index, v.ScrollOffset);
        return e > v.EntryCount;
      }))
    return;
  // A fault number that cannot be read marks nothing: storing whatever stood before would mark a
  // fault the operator never saw.
  double fault = 0;
  if (!p.step([&] { fault = cellNumber(std::as_const(v.FaultTable).at(0, sub16(e, 1))); })) return;

  // 1-based place of the last mark of this fault, 0 when it is not marked.
  std::int16_t k = 0;
  p.loop(0, v.NumberOfTags - 1, [&](std::int16_t j) {
    p.step([&] {
      if (v.Tag(j) == fault) k = add16(j, 1);
    });
  });

  if (k > 0) {
    // When all places are in use the last one has no free place behind it to move down.
    const std::int16_t last = std::min<std::int16_t>(v.NumberOfTags, v.Tag.upper());
    p.loop(k, last, [&](std::int16_t j) { p.step([&] { v.Tag(j - 1) = v.Tag(j); }); });
    p.step([&] { v.Tag(last) = 0; });
    p.step([&] { v.NumberOfTags = sub16(v.NumberOfTags, 1); });
  } else {
    if (v.NumberOfTags > v.Tag.upper()) {
      p.step([&] { c.process.platform.host.messageBox(kAllMarksInUse); });
      return;
    }
    // Stored and counted together, so a number that does not fit 16 bits is not counted either.
    p.step([&] {
      v.Tag(v.NumberOfTags) = roundToInt16(fault);
      v.NumberOfTags = add16(v.NumberOfTags, 1);
    });
  }
  save(c, p, true);
  fetch(c, p);
}

}  // namespace qmv
