#include "data/fetch.h"

#include "control/control.h"
#include "services/mode_table.h"
#include "table/sorting.h"
#include "table/value_display.h"

// Sections: requests and checks, HoleDaten, FehlerAnzeigen, DatenQmv_OnNewData.

namespace qmv {

namespace {

// --- requests and checks --------------------------------------------------------------------------

constexpr std::int32_t kFaultTable = 0, kRunTime = 1, kOutputCount = 2;

datalib::DataObject& statistics(Control& c) {
  if (!c.view.DatenQmv) throw Fault::objectNotSet();
  return *c.view.DatenQmv;
}

// The stored table has `lastField` + 1 fields and exactly `entries` entries, and its first element
// holds a value. The lower bounds are the library's affair.
bool faultTableValid(const Table& t, int lastField, std::int16_t entries) {
  if (t.holdsNothing()) return false;
  return t.ubound(1) == lastField && t.ubound(2) == sub16(entries, 1) && !t.at(0, 0).isEmpty();
}

// A single-cell result (run time, output count); a failure anywhere leaves `target` as it was.
void fetchSingle(Control& c, std::int32_t kind, Value& target) {
  Table fetched;
  statistics(c).GetData(kind, fetched, -1, 1, 0);
  const Table& result = fetched;  // read only: a shared result is not copied
  const bool accepted = !result.holdsNothing() && result.ubound(1) == 0 && result.ubound(2) == 0 &&
                        !result.at(0, 0).isEmpty() && c.view.DataInvalid == kFalse;
  if (!accepted) throw Fault(err::kInvalidCall, "Invalid single value");
  target = result.at(0, 0);
}

// Holds the requests of one update to one look at the source.
class OneLook {
 public:
  explicit OneLook(datalib::DataObject* o) : o_(o) {
    if (o_) o_->BeginRequests();
  }
  ~OneLook() {
    if (o_) o_->EndRequests();
  }
  OneLook(const OneLook&) = delete;
  OneLook& operator=(const OneLook&) = delete;

 private:
  datalib::DataObject* o_;
};

}  // namespace

// --- HoleDaten ------------------------------------------------------------------------------------

void HoleDaten(Control& c) {
  Procedure p(c.process.errors, "HoleDaten");
  StatusView& v = c.view;

  // Fetch and check failures are silent: they only mark the data invalid, which empties the table.
  bool guarded = false;
  auto run = [&](auto&& f) {
    if (!guarded) return p.step(f);
    try {
      f();
      return true;
    } catch (...) {
      v.DataInvalid = kTrue;
      return false;
    }
  };

  // The previous table is no fallback: it is gone before the request.
  run([&] { v.FaultTable.clear(); });

  const Mode* mode = modeOf(v.Modus);
  if (mode) {
    guarded = true;
    v.DataInvalid = kFalse;
    const std::int16_t& tableSize = v.*(mode->tableSize);
    {
      // The table and the single values come from one look at the sheet.
      const OneLook look(v.DatenQmv.get());
      // Asked as often as the mode asks; the last answer is the one kept.
      for (int k = 0; k < mode->requests; ++k)
        run([&] {
          statistics(c).GetData(kFaultTable, v.FaultTable, orderField(*mode, v.Sort, v.WithRejectCounter), 1,
                                0);
        });
      run([&] {
        if (!faultTableValid(v.FaultTable, lastField(*mode, v.WithRejectCounter), tableSize))
          v.DataInvalid = kTrue;
      });
      if (mode->fetchesRunTimeAndOutput) {
        run([&] { fetchSingle(c, kRunTime, v.RunTime); });
        run([&] { fetchSingle(c, kOutputCount, v.OutputCount); });
      }
    }
    run([&] { WerteSortieren(c, tableSize); });
  }
  run([&] { WerteAnzeigen(c); });
  run([&] {
    const Flag unused = kFalse;
    FehlerAnzeigen(c, unused);
  });
}

// --- FehlerAnzeigen -------------------------------------------------------------------------------

void FehlerAnzeigen(Control& c, const Flag& /*unused*/) {
  Procedure p(c.process.errors, "FehlerAnzeigen");
  StatusView& v = c.view;
  Elements& ui = c.ui;

  if (p.test([&] { return v.DataInvalid != 0; })) {
    p.loop(1, 7, [&](std::int16_t k) { p.step([&] { ui.HinterGrund(k).setVisible(false); }); });
    p.loop(1, kRows, [&](std::int16_t i) {
      for (forms::AnySet* set : ElementSets{&ui.MTaste, &ui.Nummer, &ui.Bezeichnung, &ui.Zeit, &ui.Zahl,
                                            &ui.BalkenZeit, &ui.BalkenAnzahl, &ui.MTBF, &ui.MPBF})
        p.step([&] { (*set)(i).setVisible(false); });
    });
    p.step([&] { v.ScrollOffset = 0; });
    p.step([&] { v.EntryCount = 0; });
    p.step([&] { ui.ScrollBar.setPosition(add16(v.ScrollOffset, 1)); });
    p.step([&] { ui.ScrollBar.setRange(kRows); });
    p.step([&] { ui.ScrollBar.refresh(); });
    p.loop(1, 2, [&](std::int16_t k) {
      p.step([&] { ui.ZoomTaste(k).setEnabled(false); });
      p.step([&] { ui.ZoomTaste(k).refresh(); });
      p.step([&] { ui.SortTaste(k).setEnabled(false); });
      p.step([&] { ui.SortTaste(k).refresh(); });
    });
  }
  if (p.test([&] { return v.ShiftDateInvalid != 0; })) p.step([&] { ui.DatumAnzeige.setCaption("none"); });
  if (p.test([&] { return v.ShiftTimeInvalid != 0; })) p.step([&] { ui.ZeitAnzeige.setCaption("none"); });
}

// --- DatenQmv_OnNewData ---------------------------------------------------------------------------

void DatenQmv_OnNewData(Control& c) {
  Procedure p(c.process.errors, "DatenQmv_OnNewData");
  p.step([&] { HoleDaten(c); });
}

}  // namespace qmv
