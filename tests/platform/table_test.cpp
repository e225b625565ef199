#include "platform/table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "support/faults.h"

namespace qmv {
namespace {

using test::faultNumber;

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
  t.moveEntry(3, 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3", "5/2.5/c5"}));
  t.moveEntry(4, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"5/2.5/c5", "1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3"}));
}

TEST_F(MoveEntry, OntoItselfChangesNothing) {
  t.moveEntry(2, 2);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "2/1/c2", "3/1.5/c3", "4/2/c4", "5/2.5/c5"}));
}

TEST_F(MoveEntry, TowardsTheEndKeepsEveryEntryOnce) {
  t.moveEntry(0, 3);
  EXPECT_EQ(entries(), (std::vector<std::string>{"2/1/c2", "3/1.5/c3", "4/2/c4", "1/0.5/c1", "5/2.5/c5"}));
}

TEST_F(MoveEntry, OutsideTheBoundsFailsAndMovesNothing) {
  EXPECT_EQ(faultNumber([&] { t.moveEntry(5, 0); }), err::kSubscript);
  EXPECT_EQ(faultNumber([&] { t.moveEntry(2, -1); }), err::kSubscript);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "2/1/c2", "3/1.5/c3", "4/2/c4", "5/2.5/c5"}));
  Table none;
  EXPECT_EQ(faultNumber([&] { none.moveEntry(0, 0); }), err::kSubscript);
}

// Copies share their cells until one writes; a write never reaches another holder.
TEST_F(MoveEntry, CopiesAndSharedCellsAreWrittenApart) {
  const Table before = t;
  Table copy = t;
  copy.at(0, 0) = Value::i16(99);
  copy.moveEntry(4, 0);
  EXPECT_EQ(toInt16(copy.at(0, 0)), 5);
  EXPECT_EQ(toInt16(copy.at(0, 1)), 99);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "2/1/c2", "3/1.5/c3", "4/2/c4", "5/2.5/c5"}));
  t.moveEntry(1, 0);
  EXPECT_EQ(toInt16(before.at(0, 0)), 1);

  const auto cells = std::make_shared<const Table::Cells>(Table::Cells{Value::i16(1), Value::i16(2)});
  Table shared = Table::sharing(0, 0, 0, 1, cells);
  shared.at(0, 1) = Value::i16(7);
  shared.reorderEntries(0, {1, 0});
  EXPECT_EQ(toInt16(shared.at(0, 0)), 7);
  EXPECT_EQ(toInt16((*cells)[1]), 2);
  EXPECT_EQ(faultNumber([&] { Table::sharing(0, 0, 0, 2, cells); }), err::kInvalidCall);
}

TEST_F(MoveEntry, ReorderPlacesWholeEntriesAndRefusesWhatIsNoPermutation) {
  t.reorderEntries(1, {3, 1, 2});
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3", "5/2.5/c5"}));
  for (const std::vector<int>& bad : {std::vector<int>{1, 1, 2}, {0, 1, 2}, {2, 3, 4, 5}})
    EXPECT_EQ(faultNumber([&] { t.reorderEntries(1, bad); }), err::kInvalidCall);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1/0.5/c1", "4/2/c4", "2/1/c2", "3/1.5/c3", "5/2.5/c5"}));
}

// Reordering keeps a list of places over the shared cells: reorders compose, and the first write
// lays the entries out where they stand, never touching the cells another holder reads.
TEST_F(MoveEntry, ReordersComposeAndAWriteLandsOnTheEntryAtItsPosition) {
  const Table before = t;
  t.reorderEntries(0, {4, 0, 1, 2, 3});
  const Table reordered = t;
  t.reorderEntries(1, {3, 2, 1});
  EXPECT_EQ(entries(), (std::vector<std::string>{"5/2.5/c5", "3/1.5/c3", "2/1/c2", "1/0.5/c1", "4/2/c4"}));
  t.at(1, 2) = Value::dbl(9);
  t.moveEntry(4, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"4/2/c4", "5/2.5/c5", "3/1.5/c3", "2/9/c2", "1/0.5/c1"}));
  EXPECT_EQ(toText(reordered.at(0, 0)) + toText(reordered.at(0, 4)), "54");
  EXPECT_EQ(toDouble(before.at(1, 1)), 1);
}

// Cells still to be read come from their source once, on first access, for every table sharing
// them; a table that writes reads them all first and keeps values of its own.
class CountingSource : public Table::CellSource {
 public:
  Value read(std::size_t cell) const override {
    ++reads[cell];
    return cell % 3 == 1 ? Value::text("t" + std::to_string(cell)) : Value::dbl(static_cast<double>(cell));
  }
  mutable std::map<std::size_t, int> reads;
};

TEST(UnreadCells, AreReadOnceOnFirstAccessForEveryHolder) {
  auto source = std::make_shared<CountingSource>();
  auto cells = std::make_shared<Table::Cells>(6);
  auto unread = std::make_shared<Table::Unread>(6, source);
  (*cells)[0] = Value::dbl(-1);  // read already, as the library reads the order column
  unread->clear(0);
  const Table a =
      Table::sharing(0, 2, 0, 1, cells, std::make_shared<Table::Places>(Table::Places{1, 0}), unread);
  const Table b = Table::sharing(0, 2, 0, 1, cells, nullptr, unread);
  EXPECT_EQ(toDouble(a.at(0, 1)), -1);
  EXPECT_EQ(toDouble(a.at(0, 0)), 3);
  EXPECT_EQ(toDouble(b.at(0, 1)), 3);
  EXPECT_EQ(toText(b.at(1, 0)), "t1");
  EXPECT_EQ(source->reads, (std::map<std::size_t, int>{{1, 1}, {3, 1}}));

  Table c = b;
  c.at(2, 1) = Value::dbl(50);  // reads the rest, then writes a copy of its own
  EXPECT_EQ(toDouble(b.at(2, 1)), 5);
  EXPECT_EQ(toText(c.at(1, 1)), "t4");
  EXPECT_EQ(toDouble(c.at(2, 1)), 50);
  for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(source->reads[k], 1) << k;
  EXPECT_EQ(faultNumber([&] {
              Table::sharing(0, 2, 0, 1, cells, nullptr, std::make_shared<Table::Unread>(5, source));
            }),
            err::kInvalidCall);
}

// A field's numbers come in position order, whatever the places, with empty as 0 and NaN for texts.
TEST(FieldNumbers, FollowThePositionsAndTellTextsApart) {
  auto source = std::make_shared<CountingSource>();
  auto cells = std::make_shared<Table::Cells>(9);
  Table t = Table::sharing(0, 2, 1, 3, cells, nullptr, std::make_shared<Table::Unread>(9, source));
  t.reorderEntries(1, {3, 1, 2});
  EXPECT_EQ(t.fieldNumbers(0), (std::vector<double>{6, 0, 3}));
  EXPECT_EQ(t.fieldNumbers(2), (std::vector<double>{8, 2, 5}));
  const std::vector<double> texts = t.fieldNumbers(1);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(std::isnan(texts[0]) && std::isnan(texts[2]));
  Table plain(0, 0, 0, 1);
  plain.at(0, 1) = Value::i16(4);
  EXPECT_EQ(plain.fieldNumbers(0), (std::vector<double>{0, 4}));
  EXPECT_EQ(faultNumber([&] { plain.fieldNumbers(1); }), err::kSubscript);
  EXPECT_EQ(faultNumber([] { Table().fieldNumbers(0); }), err::kSubscript);
  EXPECT_TRUE(Table(0, 1, 5, 2).fieldNumbers(1).empty());  // an upper bound far below the lower one
}

TEST(MoveEntryBounds, WorksWithBoundsNotStartingAtZero) {
  Table t(1, 2, 1, 3);
  for (int e = 1; e <= 3; ++e) {
    t.at(1, e) = Value::i16(static_cast<std::int16_t>(e));
    t.at(2, e) = Value::i16(static_cast<std::int16_t>(10 * e));
  }
  t.moveEntry(3, 1);
  EXPECT_EQ(toInt16(t.at(1, 1)), 3);
  EXPECT_EQ(toInt16(t.at(2, 1)), 30);
  EXPECT_EQ(toInt16(t.at(1, 2)), 1);
  EXPECT_EQ(toInt16(t.at(2, 3)), 20);
}

}  // namespace
}  // namespace qmv
