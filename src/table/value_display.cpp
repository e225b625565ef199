#include "table/value_display.h"

#include <cstring>

#include "control/control.h"
#include "control/key_states.h"
#include "services/mode_table.h"
#include "table/bars.h"
#include "table/entry_figures.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// Captions are compared as texts and written only when they change.
void caption(Procedure& p, forms::Label& label, const std::string& text) {
  if (p.test([&] { return !label.captionIs(text); })) p.step([&] { label.setCaption(text); });
}

}  // namespace

std::string designationKey(const Control& c, double faultNumber) {
  const Mode* mode = modeOf(c.view.Modus);
  if (!mode) return "";  // no designations outside the modes
  const char* prefix = mode->textPrefix;
  const std::string number = decimal(faultNumber);
  std::string key;
  key.reserve(std::strlen(prefix) + c.view.MachinePrefix.size() + 1 + number.size());
  key += prefix;
  key += c.view.MachinePrefix;
  key += '.';
  key += number;
  return key;
}

void WerteAnzeigen(Control& c) {
  StatusView& v = c.view;
  Elements& ui = c.ui;
  Procedure p(c.process.errors, "WerteAnzeigen");
  if (v.DataInvalid != 0) return;
  const Table& t = v.FaultTable;
  const Mode* mode = modeOf(v.Modus);
  const bool second = mode && showsSecond(*mode, v.WithRejectCounter);
  const bool mtbf = mode && mode->showsMtbf;

  // The machine's first fault; an unreadable one is reported and leaves F = 0, which points at
  // fault 250.
  std::int16_t firstFault = 0;
  p.step([&] {
    firstFault = toInt16(c.process.platform.variables.ReadVariable(
        "Ch1." + v.MachinePrefix + "_T_zyk_fehler<.m" + v.MachinePrefix + "_erstwert_bde>"));
  });
  const bool noFirstFault = firstFault < 1 || firstFault > v.NumberOfAlarms;

  int highlight = 0;
  p.loop(1, kRows, [&](std::int16_t i) {
    bool empty = true;
    std::int16_t e = 0;
    p.step([&] {
      empty = add16(v.ScrollOffset, i) > v.EntryCount;
      e = sub16(add16(v.ScrollOffset, i), 1);
    });
    // A row counted beyond the table's entries stands for no entry and shows nothing either.
    if (empty || !holdsEntry(t, e)) {
      for (forms::AnySet* set :
           ElementSets{&ui.MTaste, &ui.Nummer, &ui.Bezeichnung, &ui.Zahl, &ui.Zeit, &ui.MTBF, &ui.MPBF})
        p.step([&] { showIf((*set)(i), false); });
      return;
    }

    const EntryFigures f = entryFigures(p, c, e);
    caption(p, ui.Nummer(i), f.number);
    if (f.designated) p.step([&] { ui.Bezeichnung(i).setCaption(f.designation); });
    if (f.hasSecond) caption(p, ui.Zeit(i), f.second);
    if (f.hasCount) caption(p, ui.Zahl(i), f.count);

    // Mark key: pressed exactly for the pinned entries; Refresh only after a change.
    forms::Key& mark = ui.MTaste(i);
    setKeyState(p, mark, forms::KeyState::Pressed, f.marked);
    p.step([&] { showIf(mark, true); });

    if (f.mtbf) caption(p, ui.MTBF(i), *f.mtbf);
    if (f.mpbf) caption(p, ui.MPBF(i), *f.mpbf);

    if (mode) {
      p.step([&] { showIf(ui.Nummer(i), true); });
      p.step([&] { showIf(ui.Bezeichnung(i), true); });
      p.step([&] { showIf(ui.Zahl(i), true); });
      p.step([&] { showIf(ui.Zeit(i), second); });
      p.step([&] { showIf(ui.MTBF(i), mtbf); });
      p.step([&] { showIf(ui.MPBF(i), mtbf); });
    }

    // A fault number that cannot be read is reported and marks no row.
    if (mode && mode->highlightsFirstFault && v.SelectedShift == 1) {
      p.step([&] {
        const double number = cellNumber(t.at(0, e));
        if (number == firstFault || (number == 250 && noFirstFault)) highlight = i;
      });
    }
  });

  if (highlight > 0) {
    for (int k = 1; k <= 7; ++k) {
      forms::Element& band = ui.HinterGrund(k);
      p.step([&] {
        const float top = ui.BalkenZeit(highlight).top();
        if (band.top() != top) band.setTop(top);
      });
      p.step([&] {
        const forms::Element& count = ui.BalkenAnzahl(highlight);
        const float height = count.top() + count.height() - ui.BalkenZeit(highlight).top();
        if (band.height() != height) band.setHeight(height);
      });
      p.step([&] { showIf(band, true); });
    }
  } else {
    for (int k = 1; k <= 7; ++k) p.step([&] { showIf(ui.HinterGrund(k), false); });
  }

  p.step([&] { BalkenAnzeigen(c); });
}

}  // namespace qmv
