/*
 * Checks what happens when the shift object announces new data. SchichtQmv_OnNewData reads the
 * shift's date with request 0 and its start and end with request 1, and judges each answer on its
 * own. A good answer goes into the view and onto its label; a bad one sets its invalid flag and
 * shows "none", while the view keeps the last good value. The time scale is redrawn as well, but
 * only while the fault table is valid.
 */
#include "data/shift_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/fake_platform.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;

// The date is accepted only as a single cell that holds a date.
Table day(double serial) { return makeTable(1, {{Value::date(serial)}}); }
// Times are fractions of a day: 0.25 is 06:00:00 and 14.0 / 24 is 14:00:00.
Table shiftTimes(double start, double end) { return makeTable(2, {{num(start), num(end)}}); }

struct ShiftClock : test::ControlFixture {
  ShiftClock() {
    view().SchichtQmv = tp.data.create();
    log = tp.data.logs.at(0);
    view().DateFormat = 1;
    view().DataInvalid = kTrue;  // no table: the scale stays out of these tests unless asked
  }
  void deliver(std::optional<Table> date, std::optional<Table> times) {
    // Answers of an earlier event must go first; an answer left out here then makes its request
    // fail instead of repeating the old one.
    log->results.clear();
    if (date) log->results[0] = *date;
    if (times) log->results[1] = *times;
    SchichtQmv_OnNewData(control);
  }
  std::string date() { return ui().DatumAnzeige.caption(); }
  std::string times() { return ui().ZeitAnzeige.caption(); }
  std::shared_ptr<test::FakeDataObject::Log> log;
};

const double k2014_03_05 = serialFromCivil(2014, 3, 5);

struct FormatCase {
  std::int16_t dateFormat;
  const char* expected;
};

class DateFormats : public ShiftClock, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DateFormats, ShowTheDayInTheHmisFormat) {
  view().DateFormat = GetParam().dateFormat;
  deliver(day(k2014_03_05), shiftTimes(0.25, 14.0 / 24));
  EXPECT_EQ(date(), GetParam().expected);
  EXPECT_EQ(times(), "06:00:00-14:00:00");
  EXPECT_EQ(view().ShiftDateInvalid, kFalse);
  EXPECT_EQ(view().ShiftTimeInvalid, kFalse);
}

// Code 1 puts the day first and code 2 the year; the other codes tried, 0 and 3, both give month,
// day, year.
INSTANTIATE_TEST_SUITE_P(Codes, DateFormats,
                         ::testing::Values(FormatCase{1, "05.03.2014"}, FormatCase{2, "2014/03/05"},
                                           FormatCase{0, "03-05-2014"}, FormatCase{3, "03-05-2014"}),
                         [](const auto& info) {
                           return "DateFormat" + std::to_string(info.param.dateFormat);
                         });

struct NoneCase {
  const char* name;
  std::optional<Table> date, times;  // none: the request fails
  bool dateNone, timesNone;
};
void PrintTo(const NoneCase& c, std::ostream* os) { *os << c.name; }

class Invalid : public ShiftClock, public ::testing::WithParamInterface<NoneCase> {};

// Each label shows "none" on its own, and the values of the last valid read stay.
TEST_P(Invalid, ShowsNoneAndKeepsTheLastValidValues) {
  const NoneCase& c = GetParam();
  // The first, valid event supplies the values that the second one must leave alone.
  deliver(day(k2014_03_05), shiftTimes(0.25, 14.0 / 24));
  deliver(c.date, c.times);
  EXPECT_EQ(date(), c.dateNone ? "none" : "05.03.2014");
  EXPECT_EQ(times(), c.timesNone ? "none" : "06:00:00-14:00:00");
  EXPECT_EQ(view().ShiftDateInvalid, flag(c.dateNone));
  EXPECT_EQ(view().ShiftTimeInvalid, flag(c.timesNone));
  // The flags and labels report the failure, but the stored date and times still come from the
  // first event, so code that uses them has to look at the flags first.
  EXPECT_EQ(toDouble(view().ShiftDate), k2014_03_05);
  EXPECT_EQ(toDouble(view().ShiftStart), 0.25);
  EXPECT_EQ(toDouble(view().ShiftEnd), 14.0 / 24);
  EXPECT_TRUE(tp.reports.calls.empty());  // silent: only the labels tell
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Invalid,
    ::testing::ValuesIn(std::vector<NoneCase>{
        {"DateRequestFails", std::nullopt, shiftTimes(0.25, 14.0 / 24), true, false},
        {"DateEmpty", makeTable(1, {{Value()}}), shiftTimes(0.25, 14.0 / 24), true, false},
        {"DateHoldsNothing", Table(), shiftTimes(0.25, 14.0 / 24), true, false},
        {"DateTwoCells", makeTable(2, {{Value::date(1), Value::date(2)}}), shiftTimes(0.25, 14.0 / 24), true,
         false},
        {"DateIsNoDate", makeTable(1, {{Value::text("Montag")}}), shiftTimes(0.25, 14.0 / 24), true, false},
        {"TimesOneCell", day(k2014_03_05), makeTable(1, {{num(0.25)}}), false, true},
        {"TimesTwoRows", day(k2014_03_05), makeTable(2, {{num(0.25), num(0.5)}, {num(0.5), num(0.75)}}),
         false, true},
        {"StartEmpty", day(k2014_03_05), makeTable(2, {{Value(), num(0.5)}}), false, true},
        {"TimesRequestFails", day(k2014_03_05), std::nullopt, false, true},
        {"BothFail", std::nullopt, std::nullopt, true, true},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShiftClock, AValidEventAfterAnInvalidOneShowsTheValuesAgain) {
  deliver(std::nullopt, std::nullopt);
  EXPECT_EQ(date(), "none");
  // The night shift starts at 22/24 and ends at 0.25. An end smaller than the start is accepted,
  // because the shift runs past midnight.
  deliver(day(k2014_03_05 + 1), shiftTimes(22.0 / 24, 0.25));
  EXPECT_EQ(date(), "06.03.2014");
  EXPECT_EQ(times(), "22:00:00-06:00:00");
}

TEST_F(ShiftClock, TheScaleIsRedrawnOnlyWhileTheTableIsValid) {
  view().Modus = 1;
  view().Zoom = 60;
  // DataInvalid is still true from the constructor, so this event must not write to the scale.
  deliver(day(k2014_03_05), shiftTimes(0.25, 0.5));
  EXPECT_TRUE(ui().journal.of("Scala", "Caption").empty());
  EXPECT_EQ(date(), "05.03.2014");  // the labels are written all the same
  view().DataInvalid = kFalse;
  deliver(day(k2014_03_05), shiftTimes(0.25, 0.5));
  // With the same values but a valid table the scale is drawn; at Zoom 60 its element 4 reads 60.
  EXPECT_EQ(ui().Scala(4).caption(), "60");
}

TEST_F(ShiftClock, ARepeatedEventWritesNoCaption) {
  deliver(day(k2014_03_05), shiftTimes(0.25, 0.5));
  // The captions of the first event are dropped from the journal, so any caption found afterwards
  // would come from the repeated event, whose texts are unchanged.
  ui().journal.clear();
  deliver(day(k2014_03_05), shiftTimes(0.25, 0.5));
  EXPECT_TRUE(ui().journal.of("DatumAnzeige", "Caption").empty());
  EXPECT_TRUE(ui().journal.of("ZeitAnzeige", "Caption").empty());
}

}  // namespace
}  // namespace qmv
