#include "table/value_display.h"

#include <algorithm>
#include <array>
#include <optional>

#include "control/control.h"
#include "control/key_states.h"
#include "services/designation_key.h"
#include "services/mode_table.h"
#include "table/bars.h"
#include "table/entry_figures.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// Captions are compared as texts and written only when they change.
void caption(Procedure& p, forms::Label& label, const std::string& text) {
  bool told = false;
  if (!p.step([&] { told = label.replaceCaption(text); }) || told) return;
  if (p.test([&] { return !label.captionIs(text); })) p.step([&] { label.setCaption(text); });
}

// The columns one mode shows beside number, designation and count.
struct Columns {
  bool second = false;  // the second figure (duration, or the rejects' counter)
  bool mtbf = false;    // MTBF and MPBF
};

// The machine's first fault, as the band marks it.
struct FirstFault {
  std::int16_t number = 0;
  bool none = true;  // outside the alarms: the band marks fault 250
};

// The first-fault variable's name, made in the kept buffer only when the machine prefix changed:
// an update then builds no name.
const std::string& firstFaultVariable(KeptRows& k, const std::string& prefix) {
  if (k.firstFaultVariable.empty() || k.firstFaultPrefix != prefix) {
    k.firstFaultVariable.clear();  // until the name is whole
    std::string name = "Ch1." + prefix + "_T_zyk_fehler<.m" + prefix + "_erstwert_bde>";
    k.firstFaultPrefix = prefix;
    k.firstFaultVariable = std::move(name);
  }
  return k.firstFaultVariable;
}

// An unreadable first fault is reported and leaves 0, which points at fault 250.
FirstFault readFirstFault(Procedure& p, Control& c) {
  const StatusView& v = c.view;
  FirstFault first;
  p.step([&] {
    first.number =
        toInt16(c.process.platform.variables.ReadVariable(firstFaultVariable(c.keptRows, v.MachinePrefix)));
  });
  first.none = first.number < 1 || first.number > v.NumberOfAlarms;
  return first;
}

// The entry row i shows; none for a row counted beyond the table's entries, which shows nothing.
std::optional<std::int16_t> entryOfRow(Procedure& p, const StatusView& v, const EntryPositions& entries,
                                       std::int16_t i) {
  bool empty = true;
  std::int16_t e = 0;
  p.step([&] {
    empty = add16(v.ScrollOffset, i) > v.EntryCount;
    e = sub16(add16(v.ScrollOffset, i), 1);
  });
  if (empty || !entries.holds(e)) return std::nullopt;
  return e;
}

void hideRow(Procedure& p, Elements& ui, std::int16_t i) {
  for (forms::AnySet* set :
       ElementSets{&ui.MTaste, &ui.Nummer, &ui.Bezeichnung, &ui.Zahl, &ui.Zeit, &ui.MTBF, &ui.MPBF})
    p.step([&] { showIf((*set)(i), false); });
}

// The elements of row i that its fill writes, in a fixed order; none when a set lacks the row
// (the fill's own steps then report it).
using RowElements = std::array<const forms::Element*, LeftRow::kElements>;
enum RowElement : std::size_t { kNummer, kBezeichnung, kZahl, kZeit, kMTaste, kMTBF, kMPBF };
// The rows that every set of them has.
int rowsOfEverySet(const Elements& ui) {
  return std::min({ui.Nummer.count(), ui.Bezeichnung.count(), ui.Zahl.count(), ui.Zeit.count(),
                   ui.MTaste.count(), ui.MTBF.count(), ui.MPBF.count()});
}
std::optional<RowElements> rowElements(const Elements& ui, int rows, std::int16_t i) {
  if (i < 1 || i > rows) return std::nullopt;
  return RowElements{&ui.Nummer(i), &ui.Bezeichnung(i), &ui.Zahl(i), &ui.Zeit(i),
                     &ui.MTaste(i), &ui.MTBF(i),        &ui.MPBF(i)};
}

// Which of the row's elements no one wrote since they were shown as `columns` say (the mark key
// pressed as `marked`): what the last fill left of them. None for a row that fill did not leave so.
using Untouched = std::array<bool, LeftRow::kElements>;
Untouched untouchedSinceFill(const LeftRow& left, const std::optional<RowElements>& elements, bool marked,
                             std::uint8_t columns) {
  Untouched untouched{};
  if (!elements || !left.valid || left.marked != marked || left.columns != columns) return untouched;
  for (std::size_t k = 0; k < untouched.size(); ++k)
    untouched[k] = (*elements)[k]->changes() == left.changes[k];
  return untouched;
}

// Each column as the mode shows it, but for an element left so by the last fill.
void showColumns(Procedure& p, Elements& ui, std::int16_t i, const Columns& columns, const Untouched& left) {
  const auto show = [&](RowElement k, forms::AnySet& set, bool visible) {
    if (!left[k]) p.step([&] { showIf(set(i), visible); });
  };
  show(kNummer, ui.Nummer, true);
  show(kBezeichnung, ui.Bezeichnung, true);
  show(kZahl, ui.Zahl, true);
  show(kZeit, ui.Zeit, columns.second);
  show(kMTBF, ui.MTBF, columns.mtbf);
  show(kMPBF, ui.MPBF, columns.mtbf);
}

std::uint8_t columnsCode(const Columns& columns) {
  return static_cast<std::uint8_t>(columns.second | columns.mtbf << 1);
}

// Row i's captions and its mark key, pressed exactly for the pinned entries (Refresh only after a
// change), and the columns the mode shows. What the row's elements hold after a fill that reported
// nothing is noted (their counts of changes): the next fill leaves the mark key and the columns'
// visibility of an element no one wrote since, and a row whose figures were kept as well, with all
// its elements so, has its designation written alone.
struct RowsOfMode {
  bool inMode = false;
  Columns columns;
  int rows = 0;  // of every set (rowsOfEverySet)
};

void fillRow(Procedure& p, Control& c, const EntryPositions& entries, std::int16_t i, std::int16_t e,
             const RowsOfMode& mode) {
  const bool inMode = mode.inMode;
  const Columns& columns = mode.columns;
  Elements& ui = c.ui;
  const std::size_t reportsBefore = p.reports();
  const EntryFigures& f = rowFigures(p, c, entries, i, e);
  KeptRow& row = c.keptRows.rows[static_cast<std::size_t>(i - 1)];
  std::optional<RowElements> elements;
  if (inMode) elements = rowElements(ui, mode.rows, i);
  const Untouched untouched = untouchedSinceFill(row.left, elements, f.marked, columnsCode(columns));
  const bool allUntouched = std::all_of(untouched.begin(), untouched.end(), [](bool u) { return u; });
  if (row.figuresKept && allUntouched) {
    // The designation it holds is the one the kept figures give.
    if (f.designated)
      p.step([&] {
        forms::Label& designation = ui.Bezeichnung(i);
        if (!designation.rewriteCaption()) designation.setCaption(f.designation);
      });
  } else {
    caption(p, ui.Nummer(i), f.number);
    if (f.designated) p.step([&] { ui.Bezeichnung(i).setCaption(f.designation); });
    if (f.hasSecond) caption(p, ui.Zeit(i), f.second);
    if (f.hasCount) caption(p, ui.Zahl(i), f.count);
    if (!untouched[kMTaste]) {
      forms::Key& mark = ui.MTaste(i);
      setKeyState(p, mark, forms::KeyState::Pressed, f.marked);
      p.step([&] { showIf(mark, true); });
    }
    if (f.mtbf) caption(p, ui.MTBF(i), *f.mtbf);
    if (f.mpbf) caption(p, ui.MPBF(i), *f.mpbf);
    if (inMode) showColumns(p, ui, i, columns, untouched);
  }
  LeftRow& left = row.left;
  left.valid = elements && p.reports() == reportsBefore;
  if (!left.valid) return;
  left.marked = f.marked;
  left.columns = columnsCode(columns);
  for (std::size_t k = 0; k < elements->size(); ++k) left.changes[k] = (*elements)[k]->changes();
}

// Whether entry e is the first fault; a fault number that cannot be read is reported and is none.
bool isFirstFault(Procedure& p, const EntryPositions& entries, std::int16_t e, const FirstFault& first) {
  const auto matches = [&](double number) { return number == first.number || (number == 250 && first.none); };
  // A number, as the library delivers fault numbers, is read without a step: it cannot fail.
  if (const Value* cell = entries.cell(0, e); cell && cell->isNumeric()) return matches(cell->number());
  bool is = false;
  p.step([&] { is = matches(cellNumber(entries.at(0, e))); });
  return is;
}

// The band of the seven background shapes over row `row`, from its duration bar to the foot of its
// count bar.
void placeBand(Procedure& p, Elements& ui, int row) {
  for (int k = 1; k <= 7; ++k) {
    forms::Element& band = ui.HinterGrund(k);
    p.step([&] {
      const float top = ui.BalkenZeit(row).top();
      if (band.top() != top) band.setTop(top);
    });
    p.step([&] {
      const forms::Element& count = ui.BalkenAnzahl(row);
      const float height = count.top() + count.height() - ui.BalkenZeit(row).top();
      if (band.height() != height) band.setHeight(height);
    });
    p.step([&] { showIf(band, true); });
  }
}

void hideBand(Procedure& p, Elements& ui) {
  for (int k = 1; k <= 7; ++k) p.step([&] { showIf(ui.HinterGrund(k), false); });
}

}  // namespace

std::string designationKey(const Control& c, double faultNumber) {
  return DesignationKey().of(c.view.Modus, c.view.MachinePrefix, faultNumber);
}

void WerteAnzeigen(Control& c) {
  StatusView& v = c.view;
  Procedure p(c.process.errors, "WerteAnzeigen");
  if (v.DataInvalid != 0) return;
  const Mode* mode = modeOf(v.Modus);
  const RowsOfMode rows{mode != nullptr,
                        {mode && showsSecond(*mode, v.WithRejectCounter), mode && mode->showsMtbf},
                        rowsOfEverySet(c.ui)};
  const FirstFault first = readFirstFault(p, c);
  const bool marksFirstFault = mode && mode->highlightsFirstFault && v.SelectedShift == 1;

  int highlight = 0;  // the last row that shows the first fault
  const EntryPositions entries(v.FaultTable);
  p.loop(1, kRows, [&](std::int16_t i) {
    const std::optional<std::int16_t> e = entryOfRow(p, v, entries, i);
    if (!e) {
      hideRow(p, c.ui, i);
      c.keptRows.rows[static_cast<std::size_t>(i - 1)].left.valid = false;
      return;
    }
    fillRow(p, c, entries, i, *e, rows);
    if (marksFirstFault && isFirstFault(p, entries, *e, first)) highlight = i;
  });
  if (highlight > 0)
    placeBand(p, c.ui, highlight);
  else
    hideBand(p, c.ui);

  p.step([&] { BalkenAnzeigen(c); });
}

}  // namespace qmv
