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

// Nummer and Bezeichnung, of field 0.
void makeNumber(Procedure& p, const Control& c, std::int16_t e, EntryFigures& f) {
  const Table& t = c.view.FaultTable;
  f.number = shownField(p, t, 0, e, plain);
  // Without a text for this fault the designation is empty rather than another fault's.
  f.designated = true;
  f.designation.clear();
  if (!p.step([&] {
        const std::string key = designationKey(c, cellNumber(t.at(0, e)));
        f.designated = !key.empty();
        if (f.designated) f.designation = c.ui.VWLanguage.LookupText(key);
      }))
    f.designation.clear();
}

// Zeit, of the mode's second field.
void makeSecond(Procedure& p, const Control& c, const Mode& mode, std::int16_t e, EntryFigures& f) {
  f.hasSecond = showsSecond(mode, c.view.WithRejectCounter);
  f.secondIsDuration = mode.secondIsDuration;
  f.secondValue = 0;
  f.second.clear();
  if (!f.hasSecond) return;
  f.second = shownField(p, c.view.FaultTable, mode.secondField, e, [&](const Value& cell) {
    f.secondValue = 0;
    if (!mode.secondIsDuration) return toText(cell);
    const double days = cellNumber(cell);
    std::string text = formatTimeOfDay(days);
    f.secondValue = days;
    return text;
  });
}

// Zahl, and MTBF and MPBF of the count.
void makeCount(Procedure& p, const Control& c, const Mode& mode, std::int16_t e, EntryFigures& f) {
  const StatusView& v = c.view;
  const Table& t = v.FaultTable;
  f.hasCount = true;
  f.count = shownField(p, t, mode.countField, e, plain);
  f.hasMtbf = mode.showsMtbf;
  f.mtbf.reset();
  f.mpbf.reset();
  if (!mode.showsMtbf) return;
  // An unreadable count is reported and gives 0 like an empty one, never a stale figure.
  double count = 0;
  p.step([&] { count = cellNumber(t.at(mode.countField, e)); });
  p.step([&] { f.mtbf = formatWhole(count != 0 ? toDouble(v.RunTime) * 1440 / count : 0); });
  p.step([&] { f.mpbf = formatWhole(count != 0 ? toDouble(v.OutputCount) / count : 0); });
}

// The same cell bit for bit (a number's sign of zero included), or the same text.
bool sameCell(const Value& a, const Value& b) {
  return a.identical(b) || (a.isText() && b.isText() && a.str() == b.str());
}

// The cell a part is made of; null when it cannot be read, and the part then reports as it is made.
const Value* cellAt(const Table& t, int f, int e) noexcept {
  try {
    return &t.at(f, e);
  } catch (...) {
    return nullptr;
  }
}

// A part is made again unless it was kept from the same cell; it is kept when made without a report.
template <class Make>
void keepOrMake(Procedure& p, std::optional<Value>& kept, const Value* cell, bool mayKeep, Make&& make) {
  if (mayKeep && cell && kept && sameCell(*kept, *cell)) return;
  const std::size_t before = p.reports();
  make();
  if (mayKeep && cell && p.reports() == before)
    kept = *cell;
  else
    kept.reset();
}

// Nothing is kept across a change of what every row depends on.
void forgetOnNewSettings(KeptRows& k, const Control& c) {
  const StatusView& v = c.view;
  const std::uint64_t texts = c.process.platform.texts.generation();
  if (k.modus == v.Modus && k.withRejectCounter == v.WithRejectCounter && sameCell(k.runTime, v.RunTime) &&
      sameCell(k.outputCount, v.OutputCount) && k.machinePrefix == v.MachinePrefix && k.texts == texts)
    return;
  k.modus = v.Modus;
  k.withRejectCounter = v.WithRejectCounter;
  k.runTime = v.RunTime;
  k.outputCount = v.OutputCount;
  k.machinePrefix = v.MachinePrefix;
  k.texts = texts;
  for (KeptRow& r : k.rows) r.forget();
}

}  // namespace

EntryFigures entryFigures(Procedure& p, const Control& c, std::int16_t e) {
  const Mode* mode = modeOf(c.view.Modus);
  EntryFigures f;
  makeNumber(p, c, e, f);
  if (mode) {
    makeSecond(p, c, *mode, e, f);
    makeCount(p, c, *mode, e, f);
  }
  f.marked = e < c.view.NumberOfTags;
  return f;
}

const EntryFigures& rowFigures(Procedure& p, Control& c, int row, std::int16_t e) {
  KeptRow& r = c.keptRows.rows[static_cast<std::size_t>(row - 1)];  // rows 1..kRows
  const Mode* mode = modeOf(c.view.Modus);
  if (!mode) {  // no figures but the number outside the modes: nothing worth keeping
    r.figures = entryFigures(p, c, e);
    r.forget();
    return r.figures;
  }
  forgetOnNewSettings(c.keptRows, c);
  const Table& t = c.view.FaultTable;
  EntryFigures& f = r.figures;
  // A refusal for a test must be reported on every lookup, as without anything kept.
  keepOrMake(p, r.number, cellAt(t, 0, e), !c.ui.VWLanguage.refusing(), [&] { makeNumber(p, c, e, f); });
  // Zeit reads no cell when the mode does not show it.
  const bool second = showsSecond(*mode, c.view.WithRejectCounter);
  keepOrMake(p, r.second, second ? cellAt(t, mode->secondField, e) : nullptr, second,
             [&] { makeSecond(p, c, *mode, e, f); });
  keepOrMake(p, r.count, cellAt(t, mode->countField, e), true, [&] { makeCount(p, c, *mode, e, f); });
  f.marked = e < c.view.NumberOfTags;
  return f;
}

}  // namespace qmv
