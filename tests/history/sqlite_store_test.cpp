#include "history/sqlite_store.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/fake_platform.h"

namespace qmv::history {
namespace {

ShiftRecord shift(const std::string& date, int number, double runTime, std::vector<FaultFigures> faults,
                  unsigned modes = 7) {
  ShiftRecord r;
  r.key = {"M1", date, number};
  r.source = "QMV_M1_F(dM1_" + date + ")";
  r.runTime = runTime;
  r.output = runTime * 1000;
  r.modes = modes;
  r.faults = std::move(faults);
  return r;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "history.sqlite";
};

TEST_F(SqliteStoreTest, AShiftStoredTwiceIsHeldOnceWithItsLatestFigures) {
  SqliteStore store(file);
  EXPECT_FALSE(store.holdsShift({"M1", "2022-12-24", 1}));
  store.storeShift(shift("2022-12-24", 1, 0.3, {{1, 4, 15, 0.01, {}}, {1, 17, 9, 0.02, {}}}));
  store.storeShift(shift("2022-12-24", 1, 0.3, {{1, 4, 16, 0.01, {}}}));
  EXPECT_TRUE(store.holdsShift({"M1", "2022-12-24", 1}));
  EXPECT_EQ(store.shifts("M1").size(), 1u);
  const RangeSums sums = store.query({"M1", 1, "2022-12-24", "2022-12-24"});
  EXPECT_EQ(sums.shifts, 1);
  ASSERT_EQ(sums.faults.size(), 1u);
  EXPECT_EQ(sums.faults[0].count, 16);
}

TEST_F(SqliteStoreTest, ARangeSumsItsShiftsOfOneMachineAndMode) {
  SqliteStore store(file);
  store.storeShift(shift("2022-12-23", 3, 1.0, {{1, 4, 100, 0.5, {}}}));  // before the range
  store.storeShift(
      shift("2022-12-24", 1, 0.25, {{1, 4, 15, 0.01, {}}, {2, 4, 7, 0.1, {}}, {3, 4, 5, {}, 6}}));
  store.storeShift(shift("2022-12-26", 2, 0.5, {{1, 4, 5, 0.02, {}}, {1, 9, 1, 0.001, {}}}));
  store.storeShift(shift("2022-12-27", 1, 1.0, {{1, 4, 100, 0.5, {}}}));  // after it
  ShiftRecord other = shift("2022-12-24", 1, 1.0, {{1, 4, 50, 0.5, {}}});
  other.key.machine = "M2";
  store.storeShift(other);

  RangeSums alarms = store.query({"M1", 1, "2022-12-24", "2022-12-26"});
  EXPECT_EQ(alarms.shifts, 2);
  EXPECT_DOUBLE_EQ(alarms.runTime, 0.75);
  EXPECT_DOUBLE_EQ(alarms.output, 750);
  ASSERT_EQ(alarms.faults.size(), 2u);
  EXPECT_EQ(alarms.faults[0].fault, 4);
  EXPECT_EQ(alarms.faults[0].count, 20);
  EXPECT_DOUBLE_EQ(alarms.faults[0].duration, 0.03);
  EXPECT_EQ(alarms.faults[1].fault, 9);

  RangeSums rejects = store.query({"M1", 3, "2022-12-24", "2022-12-26"});
  ASSERT_EQ(rejects.faults.size(), 1u);
  EXPECT_EQ(rejects.faults[0].count, 5);
  EXPECT_EQ(rejects.faults[0].second, 6);
  EXPECT_EQ(store.query({"M3", 1, "2022-12-01", "2022-12-31"}).shifts, 0);
}

TEST_F(SqliteStoreTest, ALongRangeReadInStretchesSumsEveryShiftOnce) {
  SqliteStore store(file);
  for (int day = 0; day < 300; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "2023-%02d-%02d", 1 + day / 28, 1 + day % 28);
    store.storeShift(shift(date, 1 + day % 3, 0.25, {{1, 4, 1, 0.5, {}}, {1, 200 + day % 2, 2, 0.25, {}}}));
  }
  const RangeSums sums = store.query({"M1", 1, "2023-01-01", "2023-12-31"});
  EXPECT_EQ(sums.shifts, 300);
  EXPECT_DOUBLE_EQ(sums.runTime, 75);
  ASSERT_EQ(sums.faults.size(), 3u);
  EXPECT_EQ(sums.faults[0].fault, 4);
  EXPECT_EQ(sums.faults[0].count, 300);
  EXPECT_DOUBLE_EQ(sums.faults[0].duration, 150);
  EXPECT_EQ(sums.faults[1].count, 300);  // fault 200 on the even days
  EXPECT_EQ(sums.faults[2].count, 300);
  EXPECT_EQ(store.query({"M1", 1, "2023-02-01", "2023-02-28"}).shifts, 28);
}

TEST_F(SqliteStoreTest, RunTimeCountsOnlyShiftsWhoseAlarmsWereRead) {
  SqliteStore store(file);
  store.storeShift(shift("2022-12-24", 1, 0.25, {{1, 4, 1, 0.01, {}}}));
  ShiftRecord noAlarms = shift("2022-12-24", 2, 0.25, {{2, 4, 1, 0.01, {}}}, 0b110);
  noAlarms.runTime.reset();
  noAlarms.output.reset();
  store.storeShift(noAlarms);
  EXPECT_EQ(store.query({"M1", 1, "2022-12-24", "2022-12-24"}).shifts, 1);
  EXPECT_DOUBLE_EQ(store.query({"M1", 1, "2022-12-24", "2022-12-24"}).runTime, 0.25);
  EXPECT_EQ(store.query({"M1", 2, "2022-12-24", "2022-12-24"}).shifts, 2);
}

TEST_F(SqliteStoreTest, AShiftThatFailsToStoreLeavesTheOneBeforeWhole) {
  SqliteStore store(file);
  store.storeShift(shift("2022-12-24", 1, 0.25, {{1, 4, 15, 0.01, {}}, {1, 5, 2, 0.01, {}}}));
  // The same fault twice breaks the key half-way through the shift's rows.
  EXPECT_THROW(store.storeShift(shift("2022-12-24", 1, 0.25, {{1, 6, 1, 0.1, {}}, {1, 6, 1, 0.1, {}}})),
               SqliteError);
  const RangeSums sums = store.query({"M1", 1, "2022-12-24", "2022-12-24"});
  ASSERT_EQ(sums.faults.size(), 2u);
  EXPECT_EQ(sums.faults[0].fault, 4);
  // And the store takes the next shift.
  store.storeShift(shift("2022-12-25", 1, 0.25, {}));
  EXPECT_EQ(store.shifts("").size(), 2u);
}

TEST_F(SqliteStoreTest, AFileOfTheFirstVersionIsMigratedWithItsShifts) {
  {
    SqliteStore old(file, 1);
    EXPECT_EQ(old.schemaVersion(), 1);
    old.database().exec(
        "INSERT INTO shifts (id, machine, date, shift, source, run_time, output, ingested) "
        "VALUES (1, 'M1', '2022-12-24', 1, 's', 0.25, 100, 'then');"
        "INSERT INTO faults VALUES (1, 1, 4, 3, 0.01, NULL);");
  }
  SqliteStore store(file);
  EXPECT_EQ(store.schemaVersion(), kSchemaVersion);
  const RangeSums sums = store.query({"M1", 1, "2022-12-24", "2022-12-24"});
  EXPECT_EQ(sums.shifts, 1);  // a shift of version 1 had all its tables
  EXPECT_DOUBLE_EQ(sums.runTime, 0.25);
  ASSERT_EQ(sums.faults.size(), 1u);
  EXPECT_EQ(sums.faults[0].count, 3);
  Statement view = store.database().prepare("SELECT machine, fault, run_time FROM fault_rows");
  ASSERT_TRUE(view.step());
  EXPECT_EQ(view.text(0), "M1");
  EXPECT_EQ(view.integer(1), 4);
}

TEST_F(SqliteStoreTest, AFileOfANewerVersionOrNoHistoryIsRefused) {
  {
    SqliteStore store(file);
    store.database().exec("UPDATE schema_version SET version = 99");
  }
  EXPECT_THROW(SqliteStore{file}, SqliteError);
  const std::filesystem::path text =
      dir.write("notes.sqlite", "not a database, just words that go on for a while\n");
  EXPECT_THROW(SqliteStore{text}, SqliteError);
}

TEST_F(SqliteStoreTest, TheFileIsInWalMode) {
  SqliteStore store(file);
  Statement mode = store.database().prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.text(0), "wal");
}

}  // namespace
}  // namespace qmv::history
