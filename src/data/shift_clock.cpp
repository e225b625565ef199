#include "data/shift_clock.h"

#include <cstdio>

#include "control/control.h"
#include "data/fetch.h"
#include "table/scale.h"

namespace qmv {

namespace {

constexpr std::int32_t kDate = 0, kTimes = 1;

datalib::DataObject& shiftObject(Control& c) {
  if (!c.view.SchichtQmv) throw Fault::objectNotSet();
  return *c.view.SchichtQmv;
}

// Written only when it changes, as every caption is.
void caption(forms::Label& label, const std::string& text) {
  if (!label.captionIs(text)) label.setCaption(text);
}

std::string twoDigits(int n) {
  char out[4];
  std::snprintf(out, sizeof out, "%02d", n % 100);
  return out;
}

std::string fourDigits(int n) {
  char out[8];
  std::snprintf(out, sizeof out, "%04d", n);
  return out;
}

}  // namespace

std::string formatShiftDate(const CivilDate& day, std::int16_t dateFormat) {
  const std::string dd = twoDigits(day.day), mm = twoDigits(day.month), yyyy = fourDigits(day.year);
  switch (dateFormat) {
    case 1:
      return dd + "." + mm + "." + yyyy;
    case 2:
      return yyyy + "/" + mm + "/" + dd;
    default:
      return mm + "-" + dd + "-" + yyyy;
  }
}

void SchichtQmv_OnNewData(Control& c) {
  // Only naming itself is reported; the steps below fail silently.
  const Procedure p(c.process.errors, "SchichtQmv_OnNewData");
  StatusView& v = c.view;
  Elements& ui = c.ui;

  // Failures here are silent: each marks its part invalid, which shows "none", and the next step
  // runs. The values of the last valid read stay.
  auto guarded = [](Flag& invalid, auto&& step) {
    try {
      step();
      return true;
    } catch (...) {
      invalid = kTrue;
      return false;
    }
  };

  v.ShiftDateInvalid = kFalse;
  Table date;
  guarded(v.ShiftDateInvalid, [&] { shiftObject(c).GetData(kDate, date, -1, 1, 0); });
  guarded(v.ShiftDateInvalid, [&] {
    const Table& t = date;
    if (v.ShiftDateInvalid != 0 || t.holdsNothing() || t.ubound(1) != 0 || t.ubound(2) != 0 ||
        t.at(0, 0).isEmpty()) {
      v.ShiftDateInvalid = kTrue;
      return;
    }
    // The caption first: a cell that is no date leaves the last valid one in place.
    const std::string text = formatShiftDate(civilFromSerial(toDouble(t.at(0, 0))), v.DateFormat);
    v.ShiftDate = t.at(0, 0);
    caption(ui.DatumAnzeige, text);
  });

  v.ShiftTimeInvalid = kFalse;
  Table times;
  guarded(v.ShiftTimeInvalid, [&] { shiftObject(c).GetData(kTimes, times, -1, 1, 0); });
  guarded(v.ShiftTimeInvalid, [&] {
    const Table& t = times;
    if (v.ShiftTimeInvalid != 0 || t.holdsNothing() || t.ubound(1) != 1 || t.ubound(2) != 0 ||
        t.at(0, 0).isEmpty()) {
      v.ShiftTimeInvalid = kTrue;
      return;
    }
    const std::string text =
        formatTimeOfDay(toDouble(t.at(0, 0))) + "-" + formatTimeOfDay(toDouble(t.at(1, 0)));
    v.ShiftStart = t.at(0, 0);
    v.ShiftEnd = t.at(1, 0);
    caption(ui.ZeitAnzeige, text);
  });

  guarded(v.ShiftTimeInvalid, [&] {
    const Flag unused = kFalse;
    FehlerAnzeigen(c, unused);
  });
  guarded(v.ShiftTimeInvalid, [&] {
    if (v.DataInvalid == 0) ScalaAnzeigen(c);
  });
}

}  // namespace qmv
