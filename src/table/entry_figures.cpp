#include "table/entry_figures.h"

#include "control/control.h"
#include "services/mode_table.h"
#include "table/table_values.h"
#include "table/value_display.h"

namespace qmv {

namespace {

// What field f of entry e shows, and the number it was made of. A cell that cannot be read or
// converted is reported and shows as a cell without value, so a row never keeps the figure of the
// entry it showed before.
template <class Format>
std::string shownField(Procedure& p, const Table& t, int f, int e, Format&& format) {
  std::string text;
  if (!p.step([&] { text = format(t.at(f, e)); })) text = format(Value());
  return text;
}

std::string plain(const Value& cell) { return toText(cell); }

}  // namespace

EntryFigures entryFigures(Procedure& p, const Control& c, std::int16_t e) {
  const StatusView& v = c.view;
  const Table& t = v.FaultTable;
  const Mode* mode = modeOf(v.Modus);
  EntryFigures f;

  f.number = shownField(p, t, 0, e, plain);
  // Without a text for this fault the designation is empty rather than another fault's.
  if (!p.step([&] {
        const std::string key = designationKey(c, cellNumber(t.at(0, e)));
        f.designated = !key.empty();
        if (f.designated) f.designation = c.ui.VWLanguage.LookupText(key);
      }))
    f.designation.clear();

  if (mode) {
    f.hasSecond = showsSecond(*mode, v.WithRejectCounter);
    f.secondIsDuration = mode->secondIsDuration;
    if (f.hasSecond) {
      f.second = shownField(p, t, mode->secondField, e, [&](const Value& cell) {
        f.secondValue = 0;
        if (!mode->secondIsDuration) return toText(cell);
        const double days = cellNumber(cell);
        std::string text = formatTimeOfDay(days);
        f.secondValue = days;
        return text;
      });
    }
    f.hasCount = true;
    f.count = shownField(p, t, mode->countField, e, plain);
  }

  f.marked = e < v.NumberOfTags;

  if (mode && mode->showsMtbf) {
    f.hasMtbf = true;
    // An unreadable count is reported and gives 0 like an empty one, never a stale figure.
    double count = 0;
    p.step([&] { count = cellNumber(t.at(mode->countField, e)); });
    p.step([&] { f.mtbf = formatWhole(count != 0 ? toDouble(v.RunTime) * 1440 / count : 0); });
    p.step([&] { f.mpbf = formatWhole(count != 0 ? toDouble(v.OutputCount) / count : 0); });
  }
  return f;
}

}  // namespace qmv
