#include "history/sqlite_store.h"

#include <gtest/gtest.h>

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
