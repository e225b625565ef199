#include "table/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/platform_helpers.h"

namespace qmv {
namespace {

using test::makeTable;
using test::moveEntry;
using test::num;

using Rows = std::vector<std::vector<Value>>;

// Fault numbers (field 0) of every entry, in table order.
std::vector<double> numbers(const Table& t) {
  std::vector<double> out;
  for (int e = 0; e <= t.ubound(2); ++e) out.push_back(toDouble(t.at(0, e)));
  return out;
}

class Sorting : public test::ControlFixture {
 protected:
  void load(std::int16_t modus, int fields, const Rows& rows) {
    view().Modus = modus;
    view().FaultTable = makeTable(fields, rows);
    size_ = static_cast<std::int16_t>(rows.size());
  }
  void mark(const std::vector<std::int16_t>& tags) {
    for (std::size_t t = 0; t < tags.size(); ++t) view().Tag(static_cast<long long>(t)) = tags[t];
    view().NumberOfTags = static_cast<std::int16_t>(tags.size());
  }
  void sort() { WerteSortieren(control, size_); }
  std::int16_t size_ = 0;
};

// --- counting and gathering -----------------------------------------------------------------------

struct CountCase {
  const char* name;
  std::int16_t modus;
  Flag sort;
  Flag withCounter;
  int fields;
  Rows rows;
  std::int16_t entryCount;
  std::vector<double> order;  // fault numbers after sorting
};

class Counting : public Sorting, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Counting, CountsAndGathersTheEntriesWithValues) {
  const CountCase& k = GetParam();
  view().Sort = k.sort;
  view().WithRejectCounter = k.withCounter;
  load(k.modus, k.fields, k.rows);
  sort();
  EXPECT_EQ(view().EntryCount, k.entryCount);
  EXPECT_EQ(numbers(view().FaultTable), k.order);
  EXPECT_TRUE(tp.reports.calls.empty());
}

const Value kEmpty;

INSTANTIATE_TEST_SUITE_P(
    Modes, Counting,
    ::testing::ValuesIn(std::vector<CountCase>{
        {"AlarmsByCount",
         1,
         kFalse,
         kFalse,
         3,
         {{num(1), num(0.2), num(7)},
          {num(2), num(0.9), num(3)},
          {num(3), num(0.1), num(0)},
          {num(4), num(0.5), num(0)}},
         2,
         {1, 2, 3, 4}},
        // Sort true counts the duration field, whatever the counts say.
        {"AlarmsByDuration",
         1,
         kTrue,
         kFalse,
         3,
         {{num(1), num(0.2), num(0)}, {num(2), num(0.1), num(0)}, {num(3), num(0), num(5)}},
         2,
         {1, 2, 3}},
        {"WarningsEmptyAndNegativeAreNoValues",
         2,
         kFalse,
         kFalse,
         3,
         {{num(1), num(0), num(2)},
          {num(2), num(0), kEmpty},
          {num(3), num(0), num(-4)},
          {num(4), num(0), num(1)}},
         2,
         {1, 2, 3, 4}},
        {"WarningsCountTextAsNumber",
         2,
         kFalse,
         kFalse,
         3,
         {{num(1), num(0), Value::text("3")}, {num(2), num(0), Value::text("0")}},
         1,
         {1, 2}},
        {"RejectsWithCounterGatherEitherValue",
         3,
         kTrue,
         kTrue,
         3,
         {{num(1), num(0), num(0)},
          {num(2), num(4), num(0)},
          {num(3), num(0), num(2)},
          {num(4), num(1), num(1)}},
         3,
         {2, 3, 4, 1}},
        {"RejectsWithoutCounterGatherTheCount",
         3,
         kFalse,
         kFalse,
         2,
         {{num(1), num(0)},
          {num(2), num(4)},
          {num(3), kEmpty},
          {num(4), num(1)},
          {num(5), num(-1)},
          {num(6), num(9)}},
         3,
         {2, 4, 6, 1, 3, 5}},
        {"RejectsNothingToGather", 3, kFalse, kFalse, 2, {{num(1), num(0)}, {num(2), kEmpty}}, 0, {1, 2}},
    }),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The gathering must give what moving each entry with values to the front in turn gives.
// The one-pass gathering and the pinning on entry indexes must give what moving whole entries one
// by one gives: gather each entry with values to the front in turn, then move each marked entry to
// its mark's place (an entry already above that place stays).
TEST_F(Sorting, MatchesTheEntryByEntryMoves) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 120; ++round) {
    Rows rows;
    // Some tables span several words of the per-entry bits.
    const int n = 1 + static_cast<int>(random() % (round % 5 == 1 ? 200 : 60));
    // Rounds of their own with many marks and fault numbers that no mark can carry.
    const bool manyMarks = round % 3 == 2;
    for (int e = 0; e < n; ++e) {
      // Duplicate fault numbers on purpose: the order of equal numbers shows a wrong permutation.
      double number = static_cast<double>(random() % 12);
      if (manyMarks && random() % 5 == 0) number = random() % 2 ? number + 0.5 : -number;
      // The ends of the 16-bit range, and just beyond them, which no mark can carry.
      if (manyMarks && random() % 9 == 0)
        number = std::array{32767.0, -32768.0, 32768.0, -32769.0}[random() % 4];
      rows.push_back(
          {num(number), num(static_cast<double>(random() % 3)), num(static_cast<double>(random() % 4 == 0))});
      rows.back().push_back(num(e));  // field 3: identity of the entry
    }
    std::vector<std::int16_t> tags;
    for (unsigned t = random() % (manyMarks ? 80 : 5); t > 0; --t)
      tags.push_back(manyMarks && random() % 9 == 0
                         ? std::array<std::int16_t, 2>{32767, -32768}[random() % 2]
                         : static_cast<std::int16_t>(static_cast<int>(random() % 16) - (manyMarks ? 2 : 0)));
    const bool withCounter = round % 2 == 0;
    // Modes 1 and 2 count without moving; mode 3 gathers.
    const std::int16_t modus = round % 4 < 2 ? 3 : 1;

    Table expected = makeTable(4, rows);
    std::int16_t count = 0;
    for (int e = 0; e < n; ++e) {
      const bool withValue =
          modus == 3 ? toDouble(expected.at(1, e)) > 0 || (withCounter && toDouble(expected.at(2, e)) > 0)
                     : toDouble(expected.at(2, e)) > 0;
      if (!withValue) continue;
      if (modus == 3) moveEntry(expected, e, count);
      ++count;
    }
    const auto first = [&](std::int16_t tag, int to) {
      for (int j = 0; j <= to; ++j)
        if (toDouble(expected.at(0, j)) == tag) return j;
      return -1;
    };
    const std::int16_t withValues = count;
    for (std::int16_t tag : tags)
      if (first(tag, withValues - 1) < 0) ++count;
    for (std::size_t m = 0; m < tags.size(); ++m) {
      const int j = tags[m] > 0 ? first(tags[m], n - 1) : -1;
      if (j > static_cast<int>(m)) moveEntry(expected, j, static_cast<int>(m));
    }

    view().WithRejectCounter = flag(withCounter);
    load(modus, 4, rows);
    // Some tables show their entries through an order, as the library delivers them: the entries
    // stored shuffled, each position showing the block that holds its row.
    if (round % 5 >= 3) {
      std::vector<std::uint32_t> blockOf(static_cast<std::size_t>(n));
      std::iota(blockOf.begin(), blockOf.end(), 0u);
      std::shuffle(blockOf.begin(), blockOf.end(), random);
      auto cells = std::make_shared<Table::Cells>(static_cast<std::size_t>(n) * 4);
      for (int e = 0; e < n; ++e)
        for (int f = 0; f < 4; ++f)
          (*cells)[blockOf[static_cast<std::size_t>(e)] * 4 + static_cast<std::size_t>(f)] =
              rows[static_cast<std::size_t>(e)][static_cast<std::size_t>(f)];
      view().FaultTable =
          Table::sharing(0, 3, 0, n - 1, cells, std::make_shared<const std::vector<std::uint32_t>>(blockOf));
    }
    mark(tags);
    sort();
    ASSERT_EQ(view().EntryCount, count) << "round " << round;
    for (int e = 0; e < n; ++e)
      ASSERT_EQ(toDouble(view().FaultTable.at(3, e)), toDouble(expected.at(3, e))) << "round " << round;
  }
}

// --- marks ----------------------------------------------------------------------------------------

const Rows kAlarms = {{num(10), num(0.3), num(7)},
                      {num(20), num(0.2), num(3)},
                      {num(30), num(0.1), num(0)},
                      {num(40), num(0), num(0)}};

struct MarkCase {
  const char* name;
  std::vector<std::int16_t> tags;
  std::int16_t entryCount;
  std::vector<double> order;
};

class Marks : public Sorting, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(Marks, PinTheMarkedEntriesInTheOrderOfMarking) {
  const MarkCase& k = GetParam();
  load(1, 3, kAlarms);
  mark(k.tags);
  sort();
  EXPECT_EQ(view().EntryCount, k.entryCount);
  EXPECT_EQ(numbers(view().FaultTable), k.order);
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, Marks,
    ::testing::ValuesIn(std::vector<MarkCase>{
        {"MarkWithoutValuesAddsARowAndMovesUp", {40}, 3, {40, 10, 20, 30}},
        {"MarkWithValuesAddsNoRow", {20}, 2, {20, 10, 30, 40}},
        {"SeveralMarksKeepTheirOrder", {30, 10, 40}, 4, {30, 10, 40, 20}},
        {"NumberNoEntryCarriesAddsARowMovesNothing", {999}, 3, {10, 20, 30, 40}},
        // Not positive: counted by the row test, never pinned; position 1 keeps its entry.
        {"NotPositiveMarkIsNotPinned", {40, 0, 30}, 5, {40, 10, 30, 20}},
        {"DuplicateMarkKeepsEveryEntryOnce", {40, 40}, 4, {40, 10, 20, 30}},
        {"DuplicateMarkAfterAnotherMark", {30, 40, 30}, 5, {30, 40, 10, 20}},
    }),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// The library names what a table holds; the same table delivered again is ordered as the last
// time only while everything else the ordering reads is the same too.
class Delivered : public Sorting {
 protected:
  void deliver(const Rows& rows, std::uint64_t origin = 7) {
    load(1, 3, rows);
    auto cells = std::make_shared<Table::Cells>(view().FaultTable.takeCells());
    view().FaultTable = Table::sharing(0, 2, 0, size_ - 1, std::move(cells), {}, origin);
  }
};

TEST_F(Delivered, AgainIsOrderedAsBeforeUntilMarksOrTheSortChange) {
  struct Step {
    std::vector<std::int16_t> tags;
    Flag sort;
    std::int16_t entryCount;
    std::vector<double> order;
  };
  for (const Step& step : std::vector<Step>{{{40}, kFalse, 3, {40, 10, 20, 30}},
                                            {{40}, kFalse, 3, {40, 10, 20, 30}},
                                            {{40}, kTrue, 4, {40, 10, 20, 30}},
                                            {{30}, kTrue, 3, {30, 10, 20, 40}},
                                            {{30, 20}, kTrue, 3, {30, 20, 10, 40}},
                                            {{}, kTrue, 3, {10, 20, 30, 40}}}) {
    deliver(kAlarms);
    mark(step.tags);
    view().Sort = step.sort;
    sort();
    EXPECT_EQ(view().EntryCount, step.entryCount);
    EXPECT_EQ(numbers(view().FaultTable), step.order);
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(Delivered, AnotherTableOrAnOrderingThatReportedIsOrderedAnew) {
  const Rows withText = {
      {num(10), num(0), num(5)}, {Value::text("n/a"), num(0), num(4)}, {num(40), num(0), num(0)}};
  for (int k = 0; k < 2; ++k) {
    deliver(withText);
    mark({40});
    sort();
    EXPECT_EQ(tp.reports.calls.size(), static_cast<std::size_t>(k + 1));  // reported each time
    EXPECT_EQ(toDouble(view().FaultTable.at(0, 0)), 40);
  }
  deliver(kAlarms, 8);
  mark({20});
  sort();
  deliver({{num(20), num(0), num(1)}, {num(10), num(0), num(9)}, {num(30), num(0), num(0)}}, 9);
  mark({20});
  sort();
  EXPECT_EQ(numbers(view().FaultTable), (std::vector<double>{20, 10, 30}));
  EXPECT_EQ(view().EntryCount, 2);
}

TEST_F(Sorting, DuplicateMarksInRejectModeKeepEveryEntryOnce) {
  view().WithRejectCounter = kFalse;
  load(3, 2, {{num(1), num(0)}, {num(2), num(5)}, {num(3), num(0)}, {num(4), num(2)}});
  mark({3, 1, 3, 1});
  sort();
  EXPECT_EQ(view().EntryCount, 6);
  EXPECT_EQ(numbers(view().FaultTable), (std::vector<double>{3, 1, 2, 4}));
}

// --- scroll clamp ---------------------------------------------------------------------------------

struct ScrollCase {
  const char* name;
  int withValues;
  std::int16_t scroll;
  std::int16_t expected;
};

class ScrollClamp : public Sorting, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollClamp, KeepsTheLastRowOnTheLastEntry) {
  const ScrollCase& k = GetParam();
  Rows rows;
  for (int e = 0; e < 40; ++e) rows.push_back({num(e + 1), num(0), num(e < k.withValues ? 40 - e : 0)});
  load(1, 3, rows);
  view().ScrollOffset = k.scroll;
  sort();
  EXPECT_EQ(view().EntryCount, k.withValues);
  EXPECT_EQ(view().ScrollOffset, k.expected);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ScrollClamp,
                         ::testing::ValuesIn(std::vector<ScrollCase>{
                             {"FewEntriesBackToTop", 5, 10, 0},
                             {"PastTheEndPulledBack", 30, 20, 11},
                             {"InsideTheListStays", 30, 5, 5},
                             {"ExactlyOnePageStays", 19, 0, 0},
                             {"LastPageStays", 30, 11, 11},
                         }),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) {
                           return std::string(info.param.name);
                         });

// --- failures and the rest of the procedure --------------------------------------------------------

TEST_F(Sorting, InvalidDataChangesNothing) {
  load(1, 3, kAlarms);
  mark({40});
  view().DataInvalid = kTrue;
  view().EntryCount = 7;
  view().ScrollOffset = 3;
  sort();
  EXPECT_EQ(view().EntryCount, 7);
  EXPECT_EQ(view().ScrollOffset, 3);
  EXPECT_EQ(numbers(view().FaultTable), (std::vector<double>{10, 20, 30, 40}));
  EXPECT_TRUE(ui().journal.writes().empty());  // the scale is not redrawn either
}

TEST_F(Sorting, RedrawsTheScaleAtTheEnd) {
  Rows rows;
  for (int e = 0; e < 25; ++e) rows.push_back({num(e + 1), num(0), num(1)});
  load(1, 3, rows);
  view().Zoom = 60;
  sort();
  const auto ranges = ui().journal.of("ScrollBar", "Range");
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(toDouble(ranges[0].value), 25);
  EXPECT_EQ(ui().Scala(4).caption(), "60");
}

TEST_F(Sorting, ATextThatIsNoNumberIsReportedAndCountsAsNoValue) {
  load(2, 3, {{num(1), num(0), num(4)}, {num(2), num(0), Value::text("n/a")}, {num(3), num(0), num(1)}});
  sort();
  EXPECT_EQ(view().EntryCount, 2);
  ASSERT_EQ(tp.reports.calls.size(), 1u);
  EXPECT_EQ(tp.reports.calls[0].number, err::kTypeMismatch);
  EXPECT_EQ(tp.reports.calls[0].description, "Type mismatch");
  EXPECT_EQ(tp.reports.procedures(), std::vector<std::string>{"WerteSortieren # "});
}

TEST_F(Sorting, InRejectModeAFieldThatIsNoNumberLeavesTheDecisionToTheOther) {
  view().WithRejectCounter = kTrue;
  load(3, 3,
       {{num(1), num(5), Value::text("x")}, {num(2), Value::text("y"), num(4)}, {num(3), num(0), num(0)}});
  sort();
  EXPECT_EQ(view().EntryCount, 2);
  EXPECT_EQ(numbers(view().FaultTable), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(tp.reports.procedures(), (std::vector<std::string>{"WerteSortieren # ", "WerteSortieren # "}));
}

// A fault number that is no number is reported once, when the numbers are read, however many
// marks there are; it matches no mark, while a text that reads as a number does.
TEST_F(Sorting, AFaultNumberThatIsNoNumberIsReportedOnceAndMatchesNoMark) {
  load(1, 3,
       {{num(10), num(0), num(5)},
        {Value::text("n/a"), num(0), num(4)},
        {Value::text("30"), num(0), num(3)},
        {num(40), num(0), num(0)}});
  mark({40, 30, 20, 50, 60});
  sort();
  ASSERT_EQ(tp.reports.calls.size(), 1u);
  EXPECT_EQ(tp.reports.calls[0].number, err::kTypeMismatch);
  EXPECT_EQ(tp.reports.calls[0].description, "Type mismatch");
  EXPECT_EQ(tp.reports.procedures(), std::vector<std::string>{"WerteSortieren # "});
  EXPECT_EQ(view().EntryCount, 3 + 4);  // 30 stands among the entries with values; 40, 20, 50, 60 not
  EXPECT_EQ(toDouble(view().FaultTable.at(0, 0)), 40);
  EXPECT_EQ(toText(view().FaultTable.at(0, 1)), "30");
  EXPECT_EQ(toDouble(view().FaultTable.at(0, 2)), 10);  // no entry carries 20: position 2 keeps its own
  EXPECT_EQ(toText(view().FaultTable.at(0, 3)), "n/a");
}

// Called with a table of another shape, the procedure reads only the positions the table has: the
// count of each missing position is reported, as reading it is, but no mark searches them.
TEST_F(Sorting, PositionsTheTableLacksAreNotSearched) {
  load(1, 3, {{num(10), num(0), num(5)}, {num(20), num(0), num(0)}, {num(30), num(0), num(2)}});
  mark({30, 99, 20});
  size_ = 5;
  sort();
  EXPECT_EQ(tp.reports.calls.size(), 2u);  // the counts of positions 3 and 4
  for (const auto& call : tp.reports.calls) EXPECT_EQ(call.number, err::kSubscript);
  EXPECT_EQ(view().EntryCount, 2 + 2);
  EXPECT_EQ(numbers(view().FaultTable), (std::vector<double>{30, 10, 20}));

  // Entries from 1 on: position 0 is missing, so the entry that mark 0 finds cannot move there; the
  // second mark of the same number pins it at position 1.
  tp.reports.calls.clear();
  Table shifted(0, 2, 1, 3);
  for (int e = 1; e <= 3; ++e) {
    shifted.at(0, e) = num(10 * e);
    shifted.at(2, e) = num(e == 2 ? 0 : 1);
  }
  view().FaultTable = shifted;
  mark({30, 30});
  size_ = 4;
  sort();
  ASSERT_EQ(tp.reports.calls.size(), 2u);  // the count of position 0, the pin of mark 0
  EXPECT_EQ(tp.reports.calls[1].number, err::kSubscript);
  EXPECT_EQ(view().EntryCount, 2 + 2);
  const std::vector<double> expected = {30, 10, 20};
  for (int e = 1; e <= 3; ++e) EXPECT_EQ(toDouble(view().FaultTable.at(0, e)), expected[e - 1]) << e;
}

TEST_F(Sorting, EntryCountOverflowIsReportedAndTheRestRuns) {
  Rows rows(32767, Rows::value_type{num(1), num(0), num(1)});
  rows[32766][0] = num(2);
  load(1, 3, rows);
  mark({5000, 2});  // 5000 is on no entry: one row too many for a 16-bit count
  view().ScrollOffset = 40000 - 32768;
  sort();
  EXPECT_EQ(view().EntryCount, 32767);
  ASSERT_EQ(tp.reports.calls.size(), 1u);
  EXPECT_EQ(tp.reports.calls[0].description, "Overflow");
  EXPECT_EQ(tp.reports.procedures()[0], "WerteSortieren # ");
  EXPECT_EQ(view().ScrollOffset, 40000 - 32768);
  EXPECT_EQ(toDouble(view().FaultTable.at(0, 1)), 2);  // the pinning still ran
}

}  // namespace
}  // namespace qmv
