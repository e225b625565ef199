#include "table/entry_figures.h"

#include <bit>
#include <tuple>

#include "control/control.h"
#include "services/designation_key.h"
#include "services/mode_table.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// Nummer and Bezeichnung, of field 0, written into the figures' own strings: a row that shows
// another fault allocates nothing.
void makeNumber(Procedure& p, const Control& c, const EntryPositions& t, std::int16_t e, EntryFigures& f,
                DesignationKey& keys) {
  const StatusView& v = c.view;
  if (!p.step([&] { toText(t.at(0, e), f.number); })) f.number.clear();
  // Without a text for this fault the designation is empty rather than another fault's.
  f.designated = true;
  if (!p.step([&] {
        const std::string& key = keys.of(v.Modus, v.MachinePrefix, cellNumber(t.at(0, e)));
        f.designated = !key.empty();
        if (f.designated)
          c.ui.VWLanguage.LookupText(key, f.designation);
        else
          f.designation.clear();
      }))
    f.designation.clear();
}

// Zeit, of the mode's second field, written into the figures' own string. A cell that cannot be
// read or converted is reported and shows as a cell without value, so a row never keeps the figure
// of the entry it showed before.
void makeSecond(Procedure& p, const Control& c, const EntryPositions& t, const Mode& mode, std::int16_t e,
                EntryFigures& f) {
  f.hasSecond = showsSecond(mode, c.view.WithRejectCounter);
  f.secondIsDuration = mode.secondIsDuration;
  f.secondValue = 0;
  if (!f.hasSecond) return f.second.clear();
  if (!mode.secondIsDuration) {
    if (!p.step([&] { toText(t.at(mode.secondField, e), f.second); })) f.second.clear();
    return;
  }
  if (!p.step([&] {
        const double days = cellNumber(t.at(mode.secondField, e));
        formatTimeOfDay(days, f.second);
        f.secondValue = days;
      }))
    formatTimeOfDay(0, f.second);
}

// Zahl, and MTBF and MPBF of the count, in the figures' own strings.
void makeCount(Procedure& p, const Control& c, const EntryPositions& t, const Mode& mode, std::int16_t e,
               EntryFigures& f) {
  const StatusView& v = c.view;
  f.hasCount = true;
  if (!p.step([&] { toText(t.at(mode.countField, e), f.count); })) f.count.clear();
  f.hasMtbf = mode.showsMtbf;
  if (!mode.showsMtbf) {
    f.mtbf.reset();
    f.mpbf.reset();
    return;
  }
  // An unreadable count is reported and gives 0 like an empty one, never a stale figure.
  double count = 0;
  p.step([&] { count = cellNumber(t.at(mode.countField, e)); });
  // A figure that cannot be computed is none.
  const auto whole = [&](std::optional<std::string>& figure, const Value& total, double factor) {
    if (!p.step([&] {
          const double x = count != 0 ? cellNumber(total) * factor / count : 0;
          formatWhole(x, figure ? *figure : figure.emplace());
        }))
      figure.reset();
  };
  whole(f.mtbf, v.RunTime, 1440);
  whole(f.mpbf, v.OutputCount, 1);
}

// The same cell bit for bit (a number's sign of zero included), or the same text.
bool sameCell(const Value& a, const Value& b) {
  return a.identical(b) || (a.isText() && b.isText() && a.str() == b.str());
}

// A part is made again unless it was kept from the same cell (true: kept); it is kept when made
// without a report.
template <class Make>
bool keepOrMake(Procedure& p, std::optional<Value>& kept, const Value* cell, bool mayKeep, Make&& make) {
  if (mayKeep && cell && kept && sameCell(*kept, *cell)) return true;
  const std::size_t before = p.reports();
  make();
  if (mayKeep && cell && p.reports() == before)
    kept = *cell;
  else
    kept.reset();
  return false;
}

// Nummer and Bezeichnung of a row whose own kept number is not that of `cell`: those of the fault
// when a row showed it before, else made and kept for the next row that shows it.
void takeOrMakeNumber(Procedure& p, Control& c, const EntryPositions& t, std::int16_t e, const Value* cell,
                      bool mayKeep, EntryFigures& f) {
  KeptRows& k = c.keptRows;
  // A text's bits are its address: only numbers find their place by their bits.
  if (!mayKeep || !cell || cell->isText()) return makeNumber(p, c, t, e, f, k.designationKey);
  const auto bits = std::bit_cast<std::uint64_t>(cell->number());
  static_assert(std::tuple_size_v<decltype(k.numbers)> == 64);
  KeptNumber& kept = k.numbers[(bits * 0x9E3779B97F4A7C15u) >> 58];  // Fibonacci hashing, 6 bits
  if (keepOrMake(p, kept.cell, cell, true, [&] { makeNumber(p, c, t, e, f, k.designationKey); })) {
    f.number = kept.number;
    f.designated = kept.designated;
    f.designation = kept.designation;
  } else {
    kept.number = f.number;
    kept.designated = f.designated;
    kept.designation = f.designation;
  }
}

// Nothing is kept across a change of what every row depends on.
void forgetOnNewSettings(KeptRows& k, const Control& c) {
  const StatusView& v = c.view;
  const std::uint64_t texts = c.process.platform.texts.generation();
  if (k.modus == v.Modus && k.withRejectCounter == v.WithRejectCounter && sameCell(k.runTime, v.RunTime) &&
      sameCell(k.outputCount, v.OutputCount) && short_text::equal(k.machinePrefix, v.MachinePrefix) &&
      k.texts == texts)
    return;
  k.modus = v.Modus;
  k.withRejectCounter = v.WithRejectCounter;
  k.runTime = v.RunTime;
  k.outputCount = v.OutputCount;
  k.machinePrefix = v.MachinePrefix;
  k.texts = texts;
  for (KeptRow& r : k.rows) r.forget();
  for (KeptNumber& n : k.numbers) n.cell.reset();
}

}  // namespace

EntryFigures entryFigures(Procedure& p, const Control& c, std::int16_t e) {
  return entryFigures(p, c, EntryPositions(c.view.FaultTable), e);
}

EntryFigures entryFigures(Procedure& p, const Control& c, const EntryPositions& entries, std::int16_t e) {
  const Mode* mode = modeOf(c.view.Modus);
  EntryFigures f;
  DesignationKey keys;
  makeNumber(p, c, entries, e, f, keys);
  if (mode) {
    makeSecond(p, c, entries, *mode, e, f);
    makeCount(p, c, entries, *mode, e, f);
  }
  f.marked = e < c.view.NumberOfTags;
  return f;
}

const EntryFigures& rowFigures(Procedure& p, Control& c, const EntryPositions& entries, int row,
                               std::int16_t e) {
  KeptRow& r = c.keptRows.rows[static_cast<std::size_t>(row - 1)];  // rows 1..kRows
  const Mode* mode = modeOf(c.view.Modus);
  r.figuresKept = false;
  if (!mode) {  // no figures but the number outside the modes: nothing worth keeping
    r.figures = entryFigures(p, c, entries, e);
    r.forget();
    return r.figures;
  }
  forgetOnNewSettings(c.keptRows, c);
  EntryFigures& f = r.figures;
  // A refusal for a test must be reported on every lookup, as without anything kept.
  const Value* number = entries.cell(0, e);
  const bool keepsNumber = !c.ui.VWLanguage.refusing();
  const bool keptNumber = keepOrMake(p, r.number, number, keepsNumber,
                                     [&] { takeOrMakeNumber(p, c, entries, e, number, keepsNumber, f); });
  // Zeit reads no cell when the mode does not show it, and is then the same empty text each time.
  const bool second = showsSecond(*mode, c.view.WithRejectCounter);
  const bool keptSecond = keepOrMake(p, r.second, second ? entries.cell(mode->secondField, e) : nullptr,
                                     second, [&] { makeSecond(p, c, entries, *mode, e, f); }) ||
                          !second;
  const bool keptCount = keepOrMake(p, r.count, entries.cell(mode->countField, e), true,
                                    [&] { makeCount(p, c, entries, *mode, e, f); });
  r.figuresKept = keptNumber && keptSecond && keptCount;
  f.marked = e < c.view.NumberOfTags;
  return f;
}

}  // namespace qmv
