/*
 * Checks how BalkenAnzeigen turns the fault table into the count and time bars of the 19 visible
 * rows. The tests set the view's mode, zoom, bar width, table and entry count by hand, call the
 * procedure and read back the elements, the journal of property writes and the collected reports.
 * A bar's width is its value's share of the zoom times BarWidth, cut to whole twips and clipped at
 * the full width. Later tests cover scrolling, repeated passes and values or zooms that cannot be
 * used.
 */
#include "table/bars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/by_name.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;

constexpr float kHidden = -1;  // expected width meaning "bar hidden"

class Bars : public test::ControlFixture {
 protected:
  // The starting scale for the tests: 60 counts or 60 minutes fill 3165 twips, so a count of 15
  // gives 791.25, shown as 791.
  Bars() {
    view().Modus = 1;
    view().Zoom = 60;
    view().BarWidth = 3165;
  }
  // The width a row's bar shows, or kHidden.
  static float shown(const forms::Element& bar) { return bar.visible() ? bar.width() : kHidden; }
};

// --- widths of one row ----------------------------------------------------------------------------

struct WidthCase {
  const char* name;
  std::int16_t modus;
  Flag withCounter;
  std::int16_t zoom;
  Value field1, field2;
  float count, time;  // widths of BalkenAnzahl and BalkenZeit, or kHidden
};

// Takes its starting view from Bars; each case then replaces the mode, the counter flag and the
// zoom.
class Widths : public Bars, public ::testing::WithParamInterface<WidthCase> {};

// In modes 1 and 2 field 1 is a duration in days and field 2 the count; in mode 3 field 1 is the
// count and field 2 feeds the time bar, and only with a reject counter. So 50 and 10 at zoom 100
// give 1582 and, with the counter, 316.
TEST_P(Widths, AreTheShareOfTheFullScale) {
  const WidthCase& k = GetParam();
  view().Modus = k.modus;
  view().WithRejectCounter = k.withCounter;
  view().Zoom = k.zoom;
  view().FaultTable = makeTable(3, {{num(17), k.field1, k.field2}});
  // Set by hand because the sorting that normally counts the entries does not run here.
  view().EntryCount = 1;
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenAnzahl(1)), k.count);
  EXPECT_EQ(shown(ui().BalkenZeit(1)), k.time);
  EXPECT_TRUE(tp.reports.calls.empty());
}

// A cell without content; the case that uses it expects the count bar hidden, as for a count of 0.
const Value kEmpty;

// Durations are compared in minutes: 1/48 day is 30 minutes, half of 60, hence 1582, and 0.01 day
// is 14.4 minutes, hence 759. A count of 1 at zoom 6000 comes to about 0.53 twips and is hidden,
// not drawn with width 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, Widths,
    ::testing::ValuesIn(std::vector<WidthCase>{
        {"CountRoundedDown", 1, kFalse, 60, num(0), num(15), 791, kHidden},
        {"HalfAnHourOfAnHour", 1, kFalse, 60, num(1.0 / 48), num(0), kHidden, 1582},
        {"DurationAsTimeOfDay", 2, kFalse, 60, Value::date(1.0 / 48), num(30), 1582, 1582},
        {"CountClipped", 1, kFalse, 30, num(0), num(100), 3165, kHidden},
        {"CountAtFullScaleFillsTheArea", 2, kFalse, 30, num(0), num(30), 3165, kHidden},
        {"DurationClippedAtLargeZoom", 1, kFalse, 6000, num(30), num(6000), 3165, 3165},
        {"EmptyCountHidden", 1, kFalse, 60, num(0.01), kEmpty, kHidden, 759},
        {"NegativeHidden", 1, kFalse, 60, num(-0.01), num(-3), kHidden, kHidden},
        {"BelowOneTwipHidden", 1, kFalse, 6000, num(0), num(1), kHidden, kHidden},
        {"RejectsWithCounter", 3, kTrue, 100, num(50), num(10), 1582, 316},
        {"RejectsWithoutCounterNoTimeBar", 3, kFalse, 100, num(50), num(10), 1582, kHidden},
        {"NegativeZoomGivesNoBars", 1, kFalse, -60, num(0.5), num(15), kHidden, kHidden},
    }),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// --- the whole table ------------------------------------------------------------------------------

TEST_F(Bars, RowsBeyondTheEntriesHaveNoBars) {
  std::vector<std::vector<Value>> rows;
  for (int e = 0; e < 30; ++e) rows.push_back({num(e + 1), num(0.01), num(e + 1)});
  // All 30 entries have values that would draw bars, so only EntryCount and ScrollOffset can empty
  // a row: 12 entries less 5 scrolled away leave rows 1 to 7 filled.
  view().FaultTable = makeTable(3, rows);
  view().EntryCount = 12;
  view().ScrollOffset = 5;
  BalkenAnzeigen(control);
  for (int i = 1; i <= 19; ++i) {
    const bool filled = i <= 7;
    EXPECT_EQ(ui().BalkenAnzahl(i).visible(), filled) << "row " << i;
    EXPECT_EQ(ui().BalkenZeit(i).visible(), filled) << "row " << i;
  }
  // Row 1 shows entry 6: count 6 of 60.
  EXPECT_EQ(ui().BalkenAnzahl(1).width(), 316);
}

// Marks of faults the table lacks count rows beyond its entries; such a row stands for no entry.
TEST_F(Bars, RowsCountedBeyondTheTableHaveNoBarsAndNoReports) {
  view().FaultTable = makeTable(3, {{num(1), num(0.01), num(15)}, {num(2), num(0.01), num(30)}});
  view().EntryCount = 4;
  // Shown beforehand, so that the checks below prove the call hides them and does not merely leave
  // them hidden.
  for (int i : {3, 4}) {
    ui().BalkenAnzahl(i).setVisible(true);
    ui().BalkenZeit(i).setVisible(true);
  }
  BalkenAnzeigen(control);
  EXPECT_TRUE(ui().BalkenAnzahl(2).visible());
  for (int i : {3, 4}) {
    EXPECT_FALSE(ui().BalkenAnzahl(i).visible()) << "row " << i;
    EXPECT_FALSE(ui().BalkenZeit(i).visible()) << "row " << i;
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(Bars, RejectModeWithoutCounterHidesEveryTimeBar) {
  view().Modus = 3;
  view().Zoom = 100;
  // The table has just fields 0 and 1. A time bar would need field 2, so this mode has to manage
  // without reading it.
  view().FaultTable = makeTable(2, {{num(1), num(5)}, {num(2), num(3)}});
  view().EntryCount = 2;
  BalkenAnzeigen(control);
  for (int i = 1; i <= 19; ++i) EXPECT_FALSE(ui().BalkenZeit(i).visible()) << "row " << i;
  EXPECT_TRUE(ui().BalkenAnzahl(2).visible());
}

TEST_F(Bars, ARepeatWithTheSameDataWritesNothing) {
  view().FaultTable = makeTable(3, {{num(1), num(0.02), num(15)}, {num(2), num(0), num(0)}});
  view().EntryCount = 2;
  BalkenAnzeigen(control);
  // Guards the test itself: without writes on the first pass, an empty journal after the second
  // would prove nothing.
  ASSERT_FALSE(ui().journal.writes().empty());
  ui().journal.clear();
  BalkenAnzeigen(control);
  EXPECT_TRUE(ui().journal.writes().empty());
}

// Bars sized from the same cells are left as they are, but each input they are sized from, and
// what anyone else wrote to them, sizes them again as without anything kept; a failure is
// reported on every pass.
TEST_F(Bars, EveryChangeOfWhatTheyAreSizedFromSizesThemAgain) {
  // Builds a new table on each call, so that equal cells arrive in a different table object. Entry
  // 2 stays the same throughout.
  const auto load = [&](const Value& duration, const Value& count) {
    view().FaultTable = makeTable(3, {{num(1), duration, count}, {num(2), num(0.01), num(4)}});
    view().EntryCount = 2;
  };
  load(num(0.02), num(15));
  BalkenAnzeigen(control);
  // The second pass over unchanged data must leave the width as it was; the steps below then
  // change one input at a time.
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenAnzahl(1)), 791);

  load(num(0.02), num(30));  // a new count
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenAnzahl(1)), 1582);
  load(num(1.0 / 96), num(30));  // a new duration: 15 minutes of 60
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenZeit(1)), 791);
  // Halving the full scale doubles both shares: 30 of 30 fills the bar, and 15 minutes of 30 give
  // 1582.
  view().Zoom = 30;
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenAnzahl(1)), 3165);
  EXPECT_EQ(shown(ui().BalkenZeit(1)), 1582);
  view().BarWidth = 1000;
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenAnzahl(1)), 1000);
  view().Modus = 3;  // counts in field 1, here below one twip, and no reject counter: no time bar
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenAnzahl(1)), kHidden);
  EXPECT_EQ(shown(ui().BalkenZeit(1)), kHidden);
  view().Modus = 1;
  BalkenAnzeigen(control);

  // Changes made from outside, one to a width and one to a visibility, while all inputs stay the
  // same. The next pass has to notice both by looking at the elements.
  ui().BalkenAnzahl(1).setWidth(5);
  ui().BalkenZeit(2).setVisible(false);
  ui().journal.clear();
  BalkenAnzeigen(control);
  EXPECT_EQ(shown(ui().BalkenAnzahl(1)), 1000);
  EXPECT_EQ(shown(ui().BalkenZeit(2)), 480);  // 14.4 minutes of 30
  // One write for each bar that was touched; the bars still in their right state get none.
  EXPECT_EQ(ui().journal.writes().size(), 2u);

  // From here on the element refuses its Width, and the failure must be reported again on each
  // run.
  test::refuse(ui().BalkenAnzahl(2), "Width");
  tp.reports.reportedOnEachRun([&] { BalkenAnzeigen(control); });
}

TEST_F(Bars, ZoomZeroIsReportedOnceAndHidesTheBars) {
  view().Zoom = 0;
  view().FaultTable = makeTable(3, {{num(1), num(0.02), num(15)}, {num(2), num(0.01), num(4)}});
  view().EntryCount = 2;
  BalkenAnzeigen(control);
  // Two entries would both divide by the zoom, yet one report is expected for the whole pass.
  ASSERT_EQ(tp.reports.calls.size(), 1u);
  EXPECT_EQ(tp.reports.calls[0].number, err::kDivisionByZero);
  EXPECT_EQ(tp.reports.calls[0].description, "Division by zero");
  EXPECT_EQ(tp.reports.procedures()[0], "BalkenAnzeigen");
  for (int i = 1; i <= 19; ++i) {
    EXPECT_FALSE(ui().BalkenAnzahl(i).visible()) << "row " << i;
    EXPECT_FALSE(ui().BalkenZeit(i).visible()) << "row " << i;
  }
}

// The fault stays within its own row: entry 1 gets no count bar, while entry 2 is still sized, 30
// of 60 giving 1582. The durations are 0, so no time bar plays a part.
TEST_F(Bars, AValueThatIsNoNumberIsReportedAndGivesNoBar) {
  view().FaultTable = makeTable(3, {{num(1), num(0), Value::text("x")}, {num(2), num(0), num(30)}});
  view().EntryCount = 2;
  BalkenAnzeigen(control);
  ASSERT_EQ(tp.reports.calls.size(), 1u);
  EXPECT_EQ(tp.reports.calls[0].description, "Type mismatch");
  EXPECT_EQ(tp.reports.procedures()[0], "BalkenAnzeigen");
  EXPECT_FALSE(ui().BalkenAnzahl(1).visible());
  EXPECT_EQ(shown(ui().BalkenAnzahl(2)), 1582);
}

}  // namespace
}  // namespace qmv
