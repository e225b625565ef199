#include "platform/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault.h"
#include "support/faults.h"
#include "support/platform_helpers.h"

namespace qmv {
namespace {

using test::faultNumber;
using test::moveEntry;

TEST(Table, HoldsNothingUntilItIsGivenBounds) {
  Table none;
  EXPECT_TRUE(none.holdsNothing());
  EXPECT_EQ(faultNumber([&] { none.ubound(1); }), err::kTypeMismatch);
  EXPECT_EQ(faultNumber([&] { none.lbound(2); }), err::kTypeMismatch);
  EXPECT_EQ(faultNumber([&] { none.at(0, 0); }), err::kSubscript);

  // A table of empty elements is something: its bounds are known and its elements read as empty.
  Table empties(0, 2, 0, 4);
  EXPECT_FALSE(empties.holdsNothing());
  EXPECT_EQ(empties.ubound(1), 2);
  EXPECT_EQ(empties.ubound(2), 4);
  EXPECT_TRUE(empties.at(2, 4).isEmpty());

  empties.clear();
  EXPECT_TRUE(empties.holdsNothing());
  EXPECT_EQ(faultNumber([&] { empties.ubound(1); }), err::kTypeMismatch);
}

TEST(Table, TakesOverCellsEntryByEntry) {
  std::vector<Value> cells;
  for (int k = 0; k < 6; ++k) cells.push_back(Value::i16(static_cast<std::int16_t>(k)));
  const Table t(0, 2, 1, 2, cells);
  for (int j = 1; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(toInt16(t.at(i, j)), (j - 1) * 3 + i) << i << "," << j;

  for (std::size_t count : {std::size_t{5}, std::size_t{7}}) {
    cells.resize(count);
    EXPECT_EQ(faultNumber([&] { Table(0, 2, 1, 2, cells); }), err::kInvalidCall) << count;
  }
  EXPECT_FALSE(Table(0, -1, 0, 4, {}).holdsNothing());
}

TEST(Table, KeepsItsOwnBoundsAndRefusesEverythingOutside) {
  Table t(1, 3, -2, 2);
  EXPECT_EQ(t.lbound(1), 1);
  EXPECT_EQ(t.ubound(1), 3);
  EXPECT_EQ(t.lbound(2), -2);
  EXPECT_EQ(t.ubound(2), 2);
  EXPECT_EQ(faultNumber([&] { t.ubound(3); }), err::kSubscript);

  // Every cell is its own: writing one changes no other.
  for (int i = 1; i <= 3; ++i)
    for (int j = -2; j <= 2; ++j) t.at(i, j) = Value::i16(static_cast<std::int16_t>(10 * i + j));
  for (int i = 1; i <= 3; ++i)
    for (int j = -2; j <= 2; ++j) EXPECT_EQ(toInt16(t.at(i, j)), 10 * i + j) << i << "," << j;

  for (auto [i, j] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {1, -3}, {1, 3}})
    EXPECT_EQ(faultNumber([&] { t.at(i, j); }), err::kSubscript) << i << "," << j;

  const Table& c = t;
  EXPECT_EQ(faultNumber([&] { c.at(4, 0); }), err::kSubscript);
}

TEST(Table, NoEntriesStillHoldsSomething) {
  Table t(0, 2, 0, -1);  // a mode configured with 0 faults
  EXPECT_FALSE(t.holdsNothing());
  EXPECT_EQ(t.ubound(2), -1);
  EXPECT_EQ(faultNumber([&] { t.at(0, 0); }), err::kSubscript);
}

// Entries of three fields: number, duration, count. The entry's text "n/d/c" shows all fields.
class MoveEntry : public ::testing::Test {
 protected:
  MoveEntry() : t(0, 2, 0, 4) {
    for (int e = 0; e <= 4; ++e) {
      t.at(0, e) = Value::i16(static_cast<std::int16_t>(e + 1));
      t.at(1, e) = Value::dbl(0.5 * (e + 1));
      t.at(2, e) = Value::text(std::string("c").append(std::to_string(e + 1)));
    }
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (int e = t.lbound(2); e <= t.ubound(2); ++e)
      out.push_back(toText(t.at(0, e)) + "/" + toText(t.at(1, e)) + "/" + toText(t.at(2, e)));
    return out;
  }
  Table t;
};

TEST_F(MoveEntry, TowardsTheStartShiftsTheOnesBetweenTowardsTheEnd) {
  moveEntry(t, 3, 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3", "5/2.5/c5"}));
  moveEntry(t, 4, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"5/2.5/c5", "1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3"}));
}

TEST_F(MoveEntry, OntoItselfChangesNothing) {
  moveEntry(t, 2, 2);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "2/1/c2", "3/1.5/c3", "4/2/c4", "5/2.5/c5"}));
}

TEST_F(MoveEntry, TowardsTheEndKeepsEveryEntryOnce) {
  moveEntry(t, 0, 3);
  EXPECT_EQ(entries(), (std::vector<std::string>{"2/1/c2", "3/1.5/c3", "4/2/c4", "1/0.5/c1", "5/2.5/c5"}));
}

TEST_F(MoveEntry, OutsideTheBoundsFailsAndMovesNothing) {
  EXPECT_EQ(faultNumber([&] { moveEntry(t, 5, 0); }), err::kSubscript);
  EXPECT_EQ(faultNumber([&] { moveEntry(t, 2, -1); }), err::kSubscript);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "2/1/c2", "3/1.5/c3", "4/2/c4", "5/2.5/c5"}));
  Table none;
  EXPECT_EQ(faultNumber([&] { moveEntry(none, 0, 0); }), err::kSubscript);
}

// A copy is a table of its own: what one of them changes, the other never sees.
TEST_F(MoveEntry, CopiesAreTablesOfTheirOwn) {
  const Table before = t;
  Table copy = t;
  copy.at(0, 0) = Value::i16(99);
  moveEntry(copy, 4, 0);
  copy.reorderEntries(0, {1, 0});
  EXPECT_EQ(toInt16(copy.at(0, 0)), 99);
  EXPECT_EQ(toInt16(copy.at(0, 1)), 5);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "2/1/c2", "3/1.5/c3", "4/2/c4", "5/2.5/c5"}));
  moveEntry(t, 1, 0);
  t.at(2, 0) = Value::text("changed");
  EXPECT_EQ(toText(before.at(2, 0)), "c1");
  EXPECT_EQ(toText(copy.at(2, 2)), "c2");
}

TEST_F(MoveEntry, ReorderPlacesWholeEntriesAndRefusesWhatIsNoPermutation) {
  t.reorderEntries(1, {3, 1, 2});
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3", "5/2.5/c5"}));
  for (const std::vector<int>& bad : {std::vector<int>{1, 1, 2}, {0, 1, 2}, {2, 3, 4, 5}, {1, 2, 4}})
    EXPECT_EQ(faultNumber([&] { t.reorderEntries(1, bad); }), err::kInvalidCall);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3", "5/2.5/c5"}));
  EXPECT_EQ(faultNumber([] { Table().reorderEntries(0, {0}); }), err::kInvalidCall);
}

// The blocks read from one table's positions, set on a table of the same cells, show the same entries.
TEST_F(MoveEntry, EntriesShownAsKeptAndRefusedBeyondTheCells) {
  t.reorderEntries(0, {4, 2, 0, 1, 3});
  std::vector<std::uint32_t> blocks;
  for (int e = 0; e <= 4; ++e) blocks.push_back(t.blockAt(e));
  const std::vector<std::string> shown = entries();
  t.reorderEntries(0, {1, 0, 2, 3, 4});
  t.showEntries(std::make_shared<const std::vector<std::uint32_t>>(blocks));
  EXPECT_EQ(entries(), shown);
  for (const std::vector<std::uint32_t>& bad : {std::vector<std::uint32_t>{0, 1, 2, 3}, {0, 1, 2, 3, 5}})
    EXPECT_EQ(faultNumber([&] { t.showEntries(std::make_shared<const std::vector<std::uint32_t>>(bad)); }),
              err::kInvalidCall);
  EXPECT_EQ(entries(), shown);
  EXPECT_EQ(faultNumber([] { Table().showEntries({}); }), err::kInvalidCall);
}

// An order whose maker vouched for a bound (one a table made by moving entries, or checkedOrder)
// is taken at once where the bound lies within the cells; beyond them it is checked block by block,
// as any other order: a vouched bound never lets a block beyond the cells through.
TEST(CheckedOrders, TakenWithinTheCellsAndCheckedBlockByBlockBeyond) {
  const auto numbered = [](int entries) {
    Table t(0, 0, 0, entries - 1);
    for (int e = 0; e < entries; ++e) t.at(0, e) = Value::i16(static_cast<std::int16_t>(e));
    return t;
  };
  const auto shown = [](const Table& t) {
    std::string s;
    for (int e = 0; e <= t.ubound(2); ++e) s += toText(t.at(0, e));
    return s;
  };
  Table five = numbered(5);
  five.moveToFront(0, {3});
  const Table::Order moved = five.entryOrder();  // 3, 0, 1, 2, 4
  Table other = numbered(5);
  other.showEntries(moved);
  EXPECT_EQ(shown(other), "30124");
  // The same count of entries over fewer cells: block 4 lies beyond them.
  Table wide(0, 1, 0, 4, Table::Cells(10));
  wide.showEntries(moved);
  Table fewer = Table::sharing(
      0, 0, 0, 4, std::make_shared<Table::Cells>(4),
      std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0, 1, 2, 3, 0}));
  EXPECT_EQ(faultNumber([&] { Table::sharing(0, 0, 0, 4, std::make_shared<Table::Cells>(4), moved); }),
            err::kInvalidCall);
  EXPECT_EQ(faultNumber([&] { fewer.showEntries(moved); }), err::kInvalidCall);
  // A bound beyond the cells, but blocks within them: taken after the full check.
  const Table::Order within = Table::checkedOrder({3, 3, 2, 1, 0}, 5);
  const Table shared = Table::sharing(0, 0, 0, 4, std::make_shared<Table::Cells>(4), within);
  EXPECT_EQ(shared.blockAt(0), 3u);
  Table numbers = numbered(5);
  numbers.showEntries(within);
  EXPECT_EQ(shown(numbers), "33210");
  EXPECT_EQ(faultNumber([&] {
              numbers.showEntries(Table::checkedOrder({0, 1, 2, 3}, 5));
            }),
            err::kInvalidCall);
}

// Any permutation of any range must give what placing the entries one by one into a new table gives:
// entries moving towards the start, towards the end, in blocks and alone, with texts among them.
TEST(ReorderEntries, MatchesPlacingEachEntryAnew) {
  std::mt19937 random(20240612);
  for (int round = 0; round < 200; ++round) {
    const int width = 1 + static_cast<int>(random() % 3), count = 1 + static_cast<int>(random() % 40);
    const int lower = static_cast<int>(random() % 3) - 1;
    Table t(0, width - 1, lower, lower + count - 1);
    for (int e = 0; e < count; ++e)
      for (int f = 0; f < width; ++f)
        t.at(f, lower + e) =
            f == 1 ? Value::text("e" + std::to_string(e)) : Value::i16(static_cast<std::int16_t>(e));
    const int first = lower + static_cast<int>(random() % static_cast<unsigned>(count));
    std::vector<int> order(static_cast<std::size_t>(lower + count - first));
    std::iota(order.begin(), order.end(), first);
    // Shuffled, pinned (a few to the front, the rest shifted) or partly left in place.
    if (round % 3 == 0) {
      std::shuffle(order.begin(), order.end(), random);
    } else {
      for (int pins = static_cast<int>(random() % 4); pins > 0; --pins) {
        const auto from = static_cast<std::ptrdiff_t>(random() % order.size());
        std::rotate(order.begin(), order.begin() + from, order.begin() + from + 1);
      }
      if (round % 3 == 2 && order.size() > 2) std::reverse(order.end() - 2, order.end());
    }
    Table expected = t;
    for (std::size_t k = 0; k < order.size(); ++k)
      for (int f = 0; f < width; ++f) expected.at(f, first + static_cast<int>(k)) = t.at(f, order[k]);
    t.reorderEntries(first, order);
    for (int e = lower; e < lower + count; ++e)
      for (int f = 0; f < width; ++f)
        ASSERT_EQ(t.at(f, e), expected.at(f, e)) << "round " << round << ", " << f << "," << e;
  }
}

// Moving entries to the front must give what taking them out in turn and letting the rest close up
// gives: tables of several 64-position words, fronts of none to all positions, over a table in file
// order and over one whose entries were moved before.
TEST(MoveToFront, MatchesTakingTheEntriesOutInTurn) {
  std::mt19937 random(20261225);
  for (int round = 0; round < 300; ++round) {
    const int count = 1 + static_cast<int>(random() % 700), lower = static_cast<int>(random() % 3) - 1;
    Table t(0, 0, lower, lower + count - 1);
    for (int e = 0; e < count; ++e) t.at(0, lower + e) = Value::i16(static_cast<std::int16_t>(e));
    if (round % 2 == 1) {
      std::vector<int> order(static_cast<std::size_t>(count));
      std::iota(order.begin(), order.end(), lower);
      std::shuffle(order.begin(), order.end(), random);
      t.reorderEntries(lower, order);
    }
    std::vector<int> before;
    for (int e = lower; e < lower + count; ++e) before.push_back(toInt16(t.at(0, e)));
    // Mostly near the top, so that the moved positions span several words.
    const int first =
        lower + static_cast<int>(random() % static_cast<unsigned>(round % 3 == 0 ? count : count / 8 + 1));
    std::vector<int> candidates(static_cast<std::size_t>(lower + count - first));
    std::iota(candidates.begin(), candidates.end(), first);
    std::shuffle(candidates.begin(), candidates.end(), random);
    // One, a few (words between them move nothing), many, or every position.
    const std::size_t moved =
        std::min(candidates.size(), std::array<std::size_t, 5>{1, 3, 20, 150, SIZE_MAX}[round % 5]);
    const std::vector<int> front(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(moved));

    std::vector<int> expected(before.begin(), before.begin() + (first - lower));
    for (const int j : front) expected.push_back(before[static_cast<std::size_t>(j - lower)]);
    for (int j = first; j < lower + count; ++j)
      if (std::find(front.begin(), front.end(), j) == front.end())
        expected.push_back(before[static_cast<std::size_t>(j - lower)]);
    t.moveToFront(first, front);
    for (int e = lower; e < lower + count; ++e)
      ASSERT_EQ(toInt16(t.at(0, e)), expected[static_cast<std::size_t>(e - lower)])
          << "round " << round << ", position " << e;
  }
}

// find reads what at reads, and null wherever at fails.
TEST(Table, FindGivesTheCellAtReadsOrNone) {
  Table t(1, 2, -1, 1);
  t.at(2, 0) = Value::i16(7);
  t.moveToFront(-1, {0});  // position -1 now shows the entry of position 0
  EXPECT_EQ(t.find(2, -1), &t.at(2, -1));
  EXPECT_EQ(toInt16(*t.find(2, -1)), 7);
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {1, -2}, {1, 2}})
    EXPECT_EQ(t.find(i, j), nullptr) << i << "," << j;
  EXPECT_EQ(Table().find(0, 0), nullptr);
}

// Clearing and taking the cells out both leave a table that holds nothing; the cells taken out are
// the entries as they stood.
TEST(Table, ClearedOrEmptiedHoldsNothing) {
  Table t(0, 1, 0, 1, {Value::i16(1), Value::i16(2), Value::i16(3), Value::text("four")});
  const Table::Cells cells = t.takeCells();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(toText(cells[3]), "four");
  EXPECT_TRUE(t.holdsNothing());
  EXPECT_EQ(faultNumber([&] { t.ubound(2); }), err::kTypeMismatch);
  EXPECT_EQ(faultNumber([&] { t.at(0, 0); }), err::kSubscript);
  t = Table(0, 0, 0, 0, Table::Cells{Value::i16(5)});
  t.clear();
  EXPECT_TRUE(t.holdsNothing());
  EXPECT_EQ(faultNumber([&] { t.at(0, 0); }), err::kSubscript);
  EXPECT_TRUE(t.takeCells().empty());
}

TEST(MoveEntryBounds, WorksWithBoundsNotStartingAtZero) {
  Table t(1, 2, 1, 3);
  for (int e = 1; e <= 3; ++e) {
    t.at(1, e) = Value::i16(static_cast<std::int16_t>(e));
    t.at(2, e) = Value::i16(static_cast<std::int16_t>(10 * e));
  }
  moveEntry(t, 3, 1);
  EXPECT_EQ(toInt16(t.at(1, 1)), 3);
  EXPECT_EQ(toInt16(t.at(2, 1)), 30);
  EXPECT_EQ(toInt16(t.at(1, 2)), 1);
  EXPECT_EQ(toInt16(t.at(2, 3)), 20);
}

}  // namespace
}  // namespace qmv
