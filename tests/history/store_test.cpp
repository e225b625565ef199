// The history's calls, the same suite on each engine: the embedded SQLite file and a PostgreSQL
// database on the tests' own server.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "history/sqlite_store.h"
#include "support/fake_platform.h"
#ifdef QMV_HAVE_LIBPQ
#include "history/pg_store.h"
#include "pg_test_database.h"
#endif

namespace qmv::history {
namespace {

// The figures of a fault are mode, fault, count, duration and second figure. Output follows from
// run time, 1000 a day: 0.25 days give 250.
ShiftRecord shift(const std::string& date, int number, double runTime, std::vector<FaultFigures> faults,
                  unsigned modes = 7, const std::string& machine = "M1") {
  ShiftRecord r;
  r.key = {machine, date, number};
  r.source = "QMV_" + machine + "_F(d" + machine + "_" + date + ")";
  r.runTime = runTime;
  r.output = runTime * 1000;
  r.modes = modes;
  r.faults = std::move(faults);
  return r;
}

// The engine is the test's parameter. For PostgreSQL SetUp fills `pg`, and open() goes by that
// pointer alone; for SQLite it stays null and the file in the temporary folder is used. The shifts
// outlive a connection, so a test may open several on the same data.
class StoreTest : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    if (GetParam() == Dialect::Postgres) {
#ifdef QMV_HAVE_LIBPQ
      std::string why;
      pg = test::PgTestDatabase::create(why);
      if (!pg) GTEST_SKIP() << why;
#else
      // The PostgreSQL variant exists in such a build too and shows up as skipped rather than
      // vanishing from the results.
      GTEST_SKIP() << "this build has no libpq";
#endif
    }
  }
  // Another connection each time, as another program would have.
  std::unique_ptr<Store> open() {
#ifdef QMV_HAVE_LIBPQ
    if (pg) return std::make_unique<PgStore>(pg->url());
#endif
    return std::make_unique<SqliteStore>(file);
  }

  qmv::test::TempDir dir;
  std::filesystem::path file = dir.path() / "history.sqlite";
#ifdef QMV_HAVE_LIBPQ
  std::unique_ptr<test::PgTestDatabase> pg;
#endif
};

TEST_P(StoreTest, AShiftStoredTwiceIsHeldOnceWithItsLatestFigures) {
  std::unique_ptr<Store> opened = open();
  Store& store = *opened;
  EXPECT_FALSE(store.holdsShift({"M1", "2022-12-24", 1}));
  store.storeShift(shift("2022-12-24", 1, 0.3, {{1, 4, 15, 0.01, {}}, {1, 17, 9, 0.02, {}}}));
  // Fault 17 is missing this time and must be gone afterwards: storing replaces all of a shift's
  // faults and does not merge them.
  store.storeShift(shift("2022-12-24", 1, 0.3, {{1, 4, 16, 0.01, {}}}));
  EXPECT_TRUE(store.holdsShift({"M1", "2022-12-24", 1}));
  EXPECT_EQ(store.shifts("M1").size(), 1u);
  // Machine, mode, first day and last day, both days included.
  const RangeSums sums = store.query({"M1", 1, "2022-12-24", "2022-12-24"});
  EXPECT_EQ(sums.shifts, 1);
  ASSERT_EQ(sums.faults.size(), 1u);
  EXPECT_EQ(sums.faults[0].count, 16);
}

TEST_P(StoreTest, ARangeSumsItsShiftsOfOneMachineAndMode) {
  std::unique_ptr<Store> opened = open();
  Store& store = *opened;
  store.storeShift(shift("2022-12-23", 3, 1.0, {{1, 4, 100, 0.5, {}}}));  // before the range
  // Fault 4 occurs in all three modes with different figures, so a query that ignored the mode
  // would show in the sums below.
  store.storeShift(
      shift("2022-12-24", 1, 0.25, {{1, 4, 15, 0.01, {}}, {2, 4, 7, 0.1, {}}, {3, 4, 5, {}, 6}}));
  store.storeShift(shift("2022-12-26", 2, 0.5, {{1, 4, 5, 0.02, {}}, {1, 9, 1, 0.001, {}}}));
  store.storeShift(shift("2022-12-27", 1, 1.0, {{1, 4, 100, 0.5, {}}}));  // after it
  ShiftRecord other = shift("2022-12-24", 1, 1.0, {{1, 4, 50, 0.5, {}}});
  other.key.machine = "M2";
  store.storeShift(other);

  RangeSums alarms = store.query({"M1", 1, "2022-12-24", "2022-12-26"});
  EXPECT_EQ(alarms.shifts, 2);
  // 0.25 + 0.5 days, and with 1000 pieces a day 250 + 500 = 750. Fault 4 adds up to 15 + 5 = 20
  // and 0.01 + 0.02 = 0.03.
  EXPECT_DOUBLE_EQ(alarms.runTime, 0.75);
  EXPECT_DOUBLE_EQ(alarms.output, 750);
  ASSERT_EQ(alarms.faults.size(), 2u);
  // The faults of a range come in the order of their numbers.
  EXPECT_EQ(alarms.faults[0].fault, 4);
  EXPECT_EQ(alarms.faults[0].count, 20);
  EXPECT_DOUBLE_EQ(alarms.faults[0].duration, 0.03);
  EXPECT_EQ(alarms.faults[1].fault, 9);

  RangeSums rejects = store.query({"M1", 3, "2022-12-24", "2022-12-26"});
  ASSERT_EQ(rejects.faults.size(), 1u);
  EXPECT_EQ(rejects.faults[0].count, 5);
  EXPECT_EQ(rejects.faults[0].second, 6);
  // A machine without shifts gives empty sums, not an error.
  EXPECT_EQ(store.query({"M3", 1, "2022-12-01", "2022-12-31"}).shifts, 0);
}

TEST_P(StoreTest, ALongRangeReadInStretchesSumsEveryShiftOnce) {
  std::unique_ptr<Store> opened = open();
  Store& store = *opened;
  for (int day = 0; day < 300; ++day) {
    char date[16];
    // Months of 28 days keep each date valid and different: day 299 becomes 2023-11-20. A repeated
    // key would replace a shift and spoil the count of 300.
    std::snprintf(date, sizeof date, "2023-%02d-%02d", 1 + day / 28, 1 + day % 28);
    // Fault 4 occurs in each shift, while 200 and 201 take turns: 150 shifts with a count of 2
    // make 300 for each. Durations of 0.5 and 0.25 are exact in binary, so the sums gather no
    // rounding error.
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
  // Days 28 to 55 of the loop fall in February, 28 shifts.
  EXPECT_EQ(store.query({"M1", 1, "2023-02-01", "2023-02-28"}).shifts, 28);
}

TEST_P(StoreTest, RunTimeCountsOnlyShiftsWhoseAlarmsWereRead) {
  std::unique_ptr<Store> opened = open();
  Store& store = *opened;
  store.storeShift(shift("2022-12-24", 1, 0.25, {{1, 4, 1, 0.01, {}}}));
  // 0b110 leaves out the lowest bit: the warnings and rejects were read, the alarms were not. Run
  // time and output are therefore absent rather than zero.
  ShiftRecord noAlarms = shift("2022-12-24", 2, 0.25, {{2, 4, 1, 0.01, {}}}, 0b110);
  noAlarms.runTime.reset();
  noAlarms.output.reset();
  store.storeShift(noAlarms);
  EXPECT_EQ(store.query({"M1", 1, "2022-12-24", "2022-12-24"}).shifts, 1);
  EXPECT_DOUBLE_EQ(store.query({"M1", 1, "2022-12-24", "2022-12-24"}).runTime, 0.25);
  // Both shifts had their mode 2 table read. The first counts although it had no fault in it,
  // since the bit decides and not the fault rows.
  EXPECT_EQ(store.query({"M1", 2, "2022-12-24", "2022-12-24"}).shifts, 2);
}

TEST_P(StoreTest, AShiftThatFailsToStoreLeavesTheOneBeforeWhole) {
  std::unique_ptr<Store> opened = open();
  Store& store = *opened;
  store.storeShift(shift("2022-12-24", 1, 0.25, {{1, 4, 15, 0.01, {}}, {1, 5, 2, 0.01, {}}}));
  // The same fault twice breaks the key half-way through the shift's rows.
  EXPECT_THROW(store.storeShift(shift("2022-12-24", 1, 0.25, {{1, 6, 1, 0.1, {}}, {1, 6, 1, 0.1, {}}})),
               std::runtime_error);
  // Storing replaces the old rows, so their removal has to be undone together with the failed
  // insert. Both old faults must be back, and fault 6 must not appear.
  const RangeSums sums = store.query({"M1", 1, "2022-12-24", "2022-12-24"});
  ASSERT_EQ(sums.faults.size(), 2u);
  EXPECT_EQ(sums.faults[0].fault, 4);
  // And the store takes the next shift.
  store.storeShift(shift("2022-12-25", 1, 0.25, {}));
  // An empty machine name lists the shifts of all machines.
  EXPECT_EQ(store.shifts("").size(), 2u);
}

TEST_P(StoreTest, ThePlantsSumsPerMachineAndFaultComeLongestFirst) {
  std::unique_ptr<Store> opened = open();
  Store& store = *opened;
  store.storeShift(shift("2022-12-24", 1, 0.3, {{1, 4, 2, 0.01, {}}, {1, 9, 1, 0.2, {}}, {3, 4, 5, {}, 7}}));
  store.storeShift(shift("2022-12-25", 2, 0.3, {{1, 4, 3, 0.02, {}}}));
  store.storeShift(shift("2022-12-24", 1, 0.3, {{1, 4, 10, 0.05, {}}, {1, 9, 1, 0.05, {}}}, 7, "M2"));
  store.storeShift(shift("2022-12-26", 1, 0.3, {{1, 4, 99, 9, {}}}, 7, "M3"));  // after the range
  // Takes mode, first day and last day, without a machine. Each row sums one fault of one machine
  // over the range, so the same fault number on M1 and M2 stays two rows.
  const std::vector<PlantRow> alarms = store.plant({1, "2022-12-24", "2022-12-25"});
  ASSERT_EQ(alarms.size(), 4u);
  EXPECT_EQ(alarms[0].machine, "M1");
  EXPECT_EQ(alarms[0].fault, 9);
  EXPECT_DOUBLE_EQ(alarms[0].duration, 0.2);
  // M2's faults 4 and 9 tie on duration: the higher count first.
  EXPECT_EQ(alarms[1].machine, "M2");
  EXPECT_EQ(alarms[1].fault, 4);
  EXPECT_EQ(alarms[2].machine, "M2");
  EXPECT_EQ(alarms[2].fault, 9);
  EXPECT_EQ(alarms[3].machine, "M1");
  EXPECT_EQ(alarms[3].fault, 4);
  // 2 + 3 from two shifts, with 0.01 + 0.02 days. That is the shortest total, so this row comes
  // last although its count is higher than that of the first.
  EXPECT_EQ(alarms[3].count, 5);
  EXPECT_EQ(alarms[3].shifts, 2);
  EXPECT_DOUBLE_EQ(alarms[3].duration, 0.03);
  const std::vector<PlantRow> rejects = store.plant({3, "2022-12-24", "2022-12-25"});
  ASSERT_EQ(rejects.size(), 1u);
  EXPECT_EQ(rejects[0].count, 5);
  EXPECT_EQ(rejects[0].second, 7);
  // Rejects carry no duration; the missing value sums to zero.
  EXPECT_DOUBLE_EQ(rejects[0].duration, 0);
  // The shifts are held and their mode 2 was read, but a plant row needs a fault.
  EXPECT_TRUE(store.plant({2, "2022-12-24", "2022-12-25"}).empty());
}

// Panels of different machines, and two writers of each machine's same shifts at once (an ingest run
// twice side by side), each writer with figures of its own: every shift is held once, whole, with
// one writer's faults and never a mix.
TEST_P(StoreTest, WritersAtOnceLeaveEveryShiftStoredOnceAndWhole) {
  constexpr int kMachines = 4, kDays = 20;
  open();  // the schema made once, before the writers race
  // Sized beforehand so that each writer sets only its own slot and no lock is needed. It stands
  // outside the block below because it is read after the writers have ended.
  std::vector<std::exception_ptr> failures(2 * kMachines);
  {
    // A jthread joins when destroyed, so the end of this block waits for all the writers.
    std::vector<std::jthread> writers;
    for (int w = 0; w < 2 * kMachines; ++w)
      writers.emplace_back([&, w] {
        try {
          // Each writer has a connection of its own, so the engine has to keep them apart, not a
          // lock in the program.
          std::unique_ptr<Store> store = open();
          // Writers w and w + 4 share a machine: 1 and 5 both write M2, for the same days and
          // shift.
          const std::string machine = "M" + std::to_string(1 + w % kMachines);
          for (int day = 0; day < kDays; ++day) {
            char date[16];
            std::snprintf(date, sizeof date, "2023-01-%02d", 1 + day);
            std::vector<FaultFigures> faults{{1, 4, 1, 0.01, {}}};
            // The second writer of a machine adds fault 5, so the number of faults tells whose
            // shift was kept.
            if (w >= kMachines) faults.push_back({1, 5, 2, 0.02, {}});
            store->storeShift(shift(date, 1, 0.25, faults, 7, machine));
          }
        } catch (...) {
          failures[static_cast<std::size_t>(w)] = std::current_exception();
        }
      });
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  std::unique_ptr<Store> store = open();
  // 4 machines x 20 days = 80 shifts from 160 stores.
  EXPECT_EQ(store->shifts("").size(), std::size_t{kMachines * kDays});
  for (int m = 1; m <= kMachines; ++m)
    for (const ShiftKey& key : store->shifts("M" + std::to_string(m))) {
      const RangeSums sums = store->query({key.machine, 1, key.date, key.date});
      EXPECT_EQ(sums.shifts, 1);
      ASSERT_FALSE(sums.faults.empty());
      // Either writer gives fault 4 a count of 1; rows of both added together would give 2.
      EXPECT_EQ(sums.faults[0].count, 1) << key.machine << " " << key.date;
      if (sums.faults.size() == 2) {
        EXPECT_EQ(sums.faults[1].count, 2);
      }
      EXPECT_LE(sums.faults.size(), 2u);
    }
}

// The function below names the variants, so results read Sqlite and Postgres instead of 0 and 1.
// Test names allow only letters and digits here.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values(Dialect::Sqlite, Dialect::Postgres),
                         [](const ::testing::TestParamInfo<Dialect>& p) {
                           return p.param == Dialect::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace qmv::history
