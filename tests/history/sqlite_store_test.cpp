/*
 * Covers what only the embedded SQLite engine has: migrating an old file, refusing a foreign one,
 * the WAL journal and two first opens at once. Inner blocks close a store before the same file is
 * opened again, since migration and the version check happen on opening.
 */
#include "history/sqlite_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/fake_platform.h"

namespace qmv::history {
namespace {

class SqliteStoreTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "history.sqlite";
};

TEST_F(SqliteStoreTest, AFileOfTheFirstVersionIsMigratedWithItsShifts) {
  {
    // The second argument keeps the file at that schema version instead of bringing it up to the
    // current one.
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
  // Preparing the statement fails if the migrated file lacks the view.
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
  // The braces matter: with parentheses the statement would declare a new variable called file and
  // open nothing of this path.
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

// A new file opened by two at once (the panel's writer and its sender, or the tool beside the
// panel): neither open fails. The switch to WAL failed at once about one time in twenty-five.
TEST_F(SqliteStoreTest, ANewFileOpenedByTwoAtOnceOpensForBoth) {
  int failures = 0;
  // Ends at the first failing round. At one failure in twenty-five, 150 clean rounds by luck have
  // a chance of about 0.2 percent (0.96 to the power of 150).
  for (int round = 0; round < 150 && failures == 0; ++round) {
    // A new name each round, as only the first open of a file creates the schema and switches the
    // journal.
    const std::filesystem::path fresh = dir.path() / ("h" + std::to_string(round) + ".sqlite");
    // Both threads spin on this flag, so their opens start together and not one thread start
    // apart.
    std::atomic<bool> go{false};
    std::atomic<int> failed{0};
    const auto open = [&] {
      while (!go) std::this_thread::yield();
      // An exception leaving a thread's function would end the whole test program, so it is
      // counted here instead.
      try {
        SqliteStore store(fresh);
      } catch (const SqliteError& e) {
        ++failed;
        ADD_FAILURE() << "round " << round << ": " << e.what();
      }
    };
    std::thread a(open), b(open);
    go = true;
    a.join();
    b.join();
    failures += failed;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace qmv::history
