/*
 * Presses the zoom, sort, scroll and mark keys through their handlers and checks the view's state,
 * the saved presets, the fetches made and the rows drawn. Tests either hold a table directly,
 * which suits keys that only redraw, or let the fake data object serve one, which is needed where
 * a fetch fills the rows. Whether a handler saved is judged by the preset file's existence, as the
 * fixture does not create it; whether it fetched is judged by the shared call log.
 */
#include "modes/operator_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/fetch.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;
using Rows = std::vector<std::vector<Value>>;
using Strings = std::vector<std::string>;

struct OperatorKeys : test::ControlFixture {
  OperatorKeys() {
    view().MachinePrefix = "M1";
    view().Modus = 1;
    view().Zoom = 60;
    view().BarWidth = 3000;
    // The preset file is looked for in this folder, so it is created before any handler saves.
    std::filesystem::create_directories(tp.dir.path() / "drive_c");
    // The view owns the fake object, while its log is shared with the fixture, so the calls stay
    // readable from the tests.
    view().DatenQmv = std::make_unique<test::FakeDataObject>(data);
    tp.variables.define("Ch1.M1_T_zyk_fehler<.mM1_erstwert_bde>", num(0));
  }
  // The library delivers `numbers` as a valid table (counts falling in that order) on every fetch.
  void serve(const std::vector<int>& numbers) {
    Rows rows;
    // The third field is the count and falls with the position: three numbers get 3, 2 and 1. The
    // order given is therefore the order by count.
    for (std::size_t k = 0; k < numbers.size(); ++k)
      rows.push_back({num(numbers[k]), num(0.01), num(static_cast<double>(numbers.size() - k))});
    data->results[0] = makeTable(3, rows);
    data->results[1] = makeTable(1, {{num(0.25)}});
    data->results[2] = makeTable(1, {{num(1000)}});
    view().NumberOfAlarms = static_cast<std::int16_t>(numbers.size());
  }
  // A table held without fetching: entries numbered as given, each with 15 in both value fields.
  void hold(const std::vector<int>& numbers) {
    Rows rows;
    for (int n : numbers) rows.push_back({num(n), num(15), num(15)});
    view().FaultTable = makeTable(3, rows);
    view().EntryCount = static_cast<std::int16_t>(numbers.size());
  }
  void markAll(int firstFault) {
    // Uses all places 0 to 1000 with consecutive faults: starting at 2000, the last place holds
    // 3000.
    view().NumberOfTags = 1001;
    for (int j = 0; j <= 1000; ++j) view().Tag(j) = static_cast<std::int16_t>(firstFault + j);
  }
  // The row whose number shows `fault`, or 0.
  int rowOf(int fault) {
    // Hidden rows are passed over, since a caption alone does not prove that the row is on show.
    for (int i = 1; i <= kRows; ++i)
      if (ui().Nummer(i).visible() && ui().Nummer(i).caption() == std::to_string(fault)) return i;
    return 0;
  }
  // Counts fetches ordered by field 2, the count. One ordered by duration is logged as "GetData 0
  // 1" and is not included.
  long fetches() const { return std::count(data->calls.begin(), data->calls.end(), "GetData 0 2"); }
  bool saved() const { return std::filesystem::exists(tp.dir.path() / "drive_c/TovinPresets.ini"); }
  std::string presets() const { return tp.dir.read("drive_c/TovinPresets.ini"); }
  std::shared_ptr<test::FakeDataObject::Log> data = std::make_shared<test::FakeDataObject::Log>();
};

// --- ZoomTaste_Click ------------------------------------------------------------------------------

struct ZoomCase {
  const char* name;
  // Key 1 steps to the next smaller full scale and key 2 to the next larger one; zoom holds the
  // value before the click.
  std::int16_t modus, zoom, key, expected;
};

class Zoom : public OperatorKeys, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(Zoom, StepsAlongTheLadderThenSavesAndRedraws) {
  const ZoomCase& k = GetParam();
  view().Modus = k.modus;
  view().Zoom = k.zoom;
  hold({17});
  ZoomTaste_Click(control, k.key);
  EXPECT_EQ(view().Zoom, k.expected);
  const char* section = k.modus == 3   ? "[M1_QMV_Rejects]"
                        : k.modus == 2 ? "[M1_QMV_Warnings]"
                                       : "[M1_QMV_Status]";
  // The section is expected in the file even where the zoom stays the same, because the handler
  // saves in that case too.
  EXPECT_NE(presets().find(std::string(section) + "\r\nZoom=" + std::to_string(k.expected) + "\r\n"),
            std::string::npos)
      << presets();
  EXPECT_EQ(ui().Scala(4).caption(), std::to_string(k.expected));
  // Count 15 against the new full scale.
  if (k.expected > 0) {
    // The bar is the count's share of 3000 twips, rounded down and capped at the full width. At
    // zoom 60 it is 15 * 3000 / 60 = 750; at zoom 6 it would be 7500 and is cut to 3000.
    EXPECT_EQ(ui().BalkenAnzahl(1).width(), std::min(3000.0, std::floor(15.0 * 3000 / k.expected)));
    EXPECT_TRUE(tp.reports.calls.empty());
  } else {
    // No bar can be scaled against a full scale of 0, so it is hidden and the failure reported
    // once.
    EXPECT_FALSE(ui().BalkenAnzahl(1).visible());
    EXPECT_EQ(tp.reports.procedures(), Strings{"BalkenAnzeigen"});
  }
  // A zoom only rescales the table already held.
  EXPECT_EQ(fetches(), 0);
}

// Each mode group covers both ends of its ladder or a step on it. A value that is not on the
// ladder, such as 100 in mode 1 or 60 in mode 3, has no neighbour and stays.
INSTANTIATE_TEST_SUITE_P(Ladders, Zoom,
                         ::testing::ValuesIn(std::vector<ZoomCase>{
                             {"StatusInAtTheFirstStepStays", 1, 3, 1, 3},
                             {"StatusOutFromTheFirstStep", 1, 3, 2, 6},
                             {"StatusIn", 1, 90, 1, 60},
                             {"StatusOut", 1, 750, 2, 1500},
                             {"StatusOutAtTheLastStepStays", 1, 6000, 2, 6000},
                             {"StatusInFromTheLastStep", 1, 6000, 1, 3000},
                             {"StatusZeroStays", 1, 0, 2, 0},
                             {"StatusOffTheLadderInStays", 1, 100, 1, 100},
                             {"StatusOffTheLadderOutStays", 1, 100, 2, 100},
                             {"WarningsUseTheMinutes", 2, 15, 1, 6},
                             {"RejectsInAtTheFirstStepStays", 3, 10, 1, 10},
                             {"RejectsIn", 3, 20, 1, 10},
                             {"RejectsOut", 3, 2000, 2, 5000},
                             {"RejectsOutAtTheLastStepStays", 3, 5000, 2, 5000},
                             {"RejectsOffTheLadderStays", 3, 60, 2, 60},
                         }),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) {
                           return std::string(info.param.name);
                         });

// --- SortTaste_Click ------------------------------------------------------------------------------

struct SortCase {
  const char* name;
  Flag before;
  std::int16_t key;
  Flag after;
  bool changes;
};

class Sort : public OperatorKeys, public ::testing::WithParamInterface<SortCase> {};

TEST_P(Sort, OnlyAChangeIsSavedAndFetched) {
  const SortCase& k = GetParam();
  serve({17, 5});
  view().Sort = k.before;
  SortTaste_Click(control, k.key);
  // A flag of 5 already counts as true, so it is kept as 5 and not turned into kTrue, and nothing
  // is saved or fetched.
  EXPECT_EQ(view().Sort, k.after);
  EXPECT_EQ(saved(), k.changes);
  if (k.changes) {
    EXPECT_NE(presets().find(k.after ? "Sort=true" : "Sort=false"), std::string::npos) << presets();
    // Ordered by the field the new flag selects: the duration, else the count.
    EXPECT_EQ(data->calls.at(0), k.after ? "GetData 0 1" : "GetData 0 2");
  } else {
    EXPECT_TRUE(data->calls.empty());
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, Sort,
                         ::testing::ValuesIn(std::vector<SortCase>{
                             {"ByDuration", kFalse, 1, kTrue, true},
                             {"ByDurationAlready", kTrue, 1, kTrue, false},
                             {"AnyNonZeroIsTrue", 5, 1, 5, false},
                             {"ByCount", kTrue, 2, kFalse, true},
                             {"ByCountAlready", kFalse, 2, kFalse, false},
                         }),
                         [](const ::testing::TestParamInfo<SortCase>& info) {
                           return std::string(info.param.name);
                         });

// --- ScrollBar_NeuePos ----------------------------------------------------------------------------

TEST_F(OperatorKeys, TheScrollPositionIsTheFirstRowsEntry) {
  std::vector<int> numbers;
  for (int n = 101; n <= 130; ++n) numbers.push_back(n);
  hold(numbers);
  // Positions count from 1 and offsets from 0: position 3 gives offset 2, so the first row shows
  // the third entry, 103.
  for (auto [position, offset, first] : {std::tuple{1, 0, "101"}, std::tuple{3, 2, "103"}}) {
    ui().journal.clear();
    ScrollBar_NeuePos(control, static_cast<std::int16_t>(position));
    EXPECT_EQ(view().ScrollOffset, offset);
    EXPECT_EQ(ui().Nummer(1).caption(), first);
    EXPECT_EQ(ui().BalkenAnzahl(1).width(), 750);
    EXPECT_EQ(ui().ScrollBar.range(), 30);
    EXPECT_FALSE(ui().journal.of("ScrollBar", "Refresh").empty());
  }
  EXPECT_EQ(fetches(), 0);
  EXPECT_FALSE(saved());
  EXPECT_EQ(tp.reports.procedures(), Strings{});
}

// --- MTaste_Click ---------------------------------------------------------------------------------

TEST_F(OperatorKeys, TheMarkKeyOfARowBeyondTheLastEntryDoesNothing) {
  hold({17, 5, 9});
  // With offset 1, row 3 would show the fourth entry, but only three exist.
  view().ScrollOffset = 1;
  ui().journal.clear();
  MTaste_Click(control, 3);
  EXPECT_EQ(view().NumberOfTags, 0);
  EXPECT_EQ(view().Tag(0), 0);
  EXPECT_FALSE(saved());
  EXPECT_TRUE(data->calls.empty());
  EXPECT_TRUE(ui().journal.writes().empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(OperatorKeys, MarksKeepTheirOrderAndAnUnmarkClosesTheGap) {
  serve({17, 5, 9});
  // The first fetch fills the rows, so that rowOf can find the faults.
  HoleDaten(control);
  // The row is looked up anew for each click, because every mark or unmark reorders the table. The
  // second 5 takes its mark away again.
  for (int fault : {17, 5, 9, 5}) {
    const int row = rowOf(fault);
    ASSERT_GT(row, 0) << fault;
    MTaste_Click(control, static_cast<std::int16_t>(row));
  }
  // Marks 17, 5, 9 fill places 0 to 2; unmarking 5 moves 9 down to place 1 and clears place 2.
  EXPECT_EQ(view().NumberOfTags, 2);
  EXPECT_EQ(view().Tag(0), 17);
  EXPECT_EQ(view().Tag(1), 9);
  EXPECT_EQ(view().Tag(2), 0);
  // A place beyond the count stays in the file without effect.
  EXPECT_EQ(presets(),
            "[QMV_VazezeDur]\r\nModus=1\r\n[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=2\r\nTag0=17\r\n"
            "Sort=false\r\nTag1=9\r\nTag2=9\r\n");
  // Each click fetched again: the marks stand on top, pressed, in the order they were made.
  EXPECT_EQ(fetches(), 5);
  EXPECT_EQ(rowOf(17), 1);
  EXPECT_EQ(rowOf(9), 2);
  EXPECT_EQ(rowOf(5), 3);
  EXPECT_TRUE(ui().MTaste(2).pressed());
  EXPECT_FALSE(ui().MTaste(3).pressed());
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(OperatorKeys, WhileAll1001PlacesAreInUseAMarkIsRefused) {
  hold({17});
  // Fault 17 is not among 2000 to 3000, so the click asks for a new mark and not for an unmark.
  markAll(2000);
  MTaste_Click(control, 1);
  EXPECT_EQ(tp.host.messages, Strings{kAllMarksInUse});
  EXPECT_EQ(view().NumberOfTags, 1001);
  EXPECT_EQ(view().Tag(0), 2000);
  EXPECT_EQ(view().Tag(1000), 3000);
  EXPECT_FALSE(saved());
  EXPECT_TRUE(data->calls.empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

class UnmarkWhenFull : public OperatorKeys, public ::testing::WithParamInterface<int> {};

// Faults 1..1001 marked in places 0..1000; the row shows fault `GetParam()`.
TEST_P(UnmarkWhenFull, MovesThePlacesDownWithinTheTable) {
  const int fault = GetParam();
  hold({fault});
  markAll(1);
  MTaste_Click(control, 1);
  EXPECT_EQ(view().NumberOfTags, 1000);
  for (int j = 0; j < 1000; ++j) {
    // Fault n stands in place n - 1. Places before it keep their fault, and the others take the
    // next one: for fault 500, place 498 still holds 499 and place 499 now holds 501.
    const int expected = j + 1 < fault ? j + 1 : j + 2;
    ASSERT_EQ(view().Tag(j), expected) << "place " << j;
  }
  // The last place has no successor to take over and must end up as 0.
  EXPECT_EQ(view().Tag(1000), 0);
  EXPECT_NE(presets().find("NumberOfTags=1000\r\n"), std::string::npos);
  // Place 999 receives 1001 from the place above, unless 1001 itself was unmarked, in which case
  // it keeps 1000.
  EXPECT_NE(presets().find("Tag999=" + std::to_string(fault == 1001 ? 1000 : 1001) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(presets().find("Tag1000="), std::string::npos);
  EXPECT_TRUE(tp.host.messages.empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

// First, middle and last place: all entries move, half of them, or none.
INSTANTIATE_TEST_SUITE_P(Places, UnmarkWhenFull, ::testing::Values(1, 500, 1001));

// A fault number that cannot be read marks nothing; one that does not fit 16 bits is not counted.
TEST_F(OperatorKeys, AFaultNumberThatCannotBeStoredIsNotCounted) {
  // The first number is no number at all; the second is readable but exceeds 32767, the largest
  // 16-bit value.
  view().FaultTable = makeTable(3, {{Value::text("x"), num(0.01), num(3)}, {num(40000), num(0.01), num(2)}});
  view().EntryCount = 2;
  MTaste_Click(control, 1);
  EXPECT_FALSE(saved());
  MTaste_Click(control, 2);
  EXPECT_EQ(view().NumberOfTags, 0);
  EXPECT_EQ(view().Tag(0), 0);
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(tp.reports.procedures(), (Strings{"MTaste_Click", "MTaste_Click"}));
}

}  // namespace
}  // namespace qmv
