#include "modes/language_change.h"

#include <utility>

#include "control/control.h"
#include "table/table_values.h"
#include "table/value_display.h"

namespace qmv {

void Header_SpracheGeandert(Control& c, std::int16_t /*unused*/) {
  Procedure p(c.process.errors, "Header_SpracheGeandert");
  StatusView& v = c.view;
  Elements& ui = c.ui;

  // The heading follows the language on its own; the designations take its font, not its size.
  p.loop(1, kRows, [&](std::int16_t i) { copyHeadingFont(p, ui.Ueberschrift, ui.Bezeichnung(i)); });

  p.loop(1, kRows, [&](std::int16_t i) {
    // Entry e (from 1) stands at index e - 1.
    std::int16_t e = 0;
    if (p.test([&] {
          e = add16(i, v.ScrollOffset);
          return e > v.EntryCount;
        }))
      return;
    // A row beyond the fault table shows no entry either.
    if (!holdsEntry(v.FaultTable, e - 1)) return;
    p.step([&] {
      const std::string key = designationKey(c, cellNumber(std::as_const(v.FaultTable).at(0, e - 1)));
      if (!key.empty()) ui.Bezeichnung(i).setCaption(ui.VWLanguage.LookupText(key));
    });
  });
}

}  // namespace qmv
