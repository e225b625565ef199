// What is PostgreSQL's own: its migrations; the calls themselves are store_test.cpp's, on both.
#ifdef QMV_HAVE_LIBPQ
#include "history/pg_store.h"

#include <gtest/gtest.h>

#include <thread>

#include "pg_test_database.h"

namespace qmv::history {
namespace {

class PgStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    pg = test::PgTestDatabase::create(why);
    if (!pg) GTEST_SKIP() << why;
  }
  std::unique_ptr<test::PgTestDatabase> pg;
};

TEST_F(PgStoreTest, ADatabaseOfTheFirstVersionIsMigratedWithItsShifts) {
  {
    PgStore old(pg->url(), "", 1);
    EXPECT_EQ(old.schemaVersion(), 1);
    old.connection().script(
        "INSERT INTO shifts (machine, date, shift, source, run_time, output, ingested) "
        "VALUES ('M1', '2022-12-24', 1, 's', 0.25, 100, 'then');"
        "INSERT INTO faults SELECT id, 1, 4, 3, 0.01, NULL FROM shifts;");
  }
  PgStore store(pg->url());
  EXPECT_EQ(store.schemaVersion(), kSchemaVersion);
  const RangeSums sums = store.query({"M1", 1, "2022-12-24", "2022-12-24"});
  EXPECT_EQ(sums.shifts, 1);  // a shift of version 1 had all its tables
  EXPECT_DOUBLE_EQ(sums.runTime, 0.25);
  ASSERT_EQ(sums.faults.size(), 1u);
  EXPECT_EQ(sums.faults[0].count, 3);
  const PgResult view = store.connection().exec("SELECT machine, fault FROM fault_rows");
  ASSERT_EQ(view.rows(), 1);
  EXPECT_EQ(view.text(0, 0), "M1");
  // The outbox is the panel's file's alone.
  EXPECT_EQ(store.connection().exec("SELECT 1 FROM pg_tables WHERE tablename = 'outbox'").rows(), 0);
}

TEST_F(PgStoreTest, PanelsStartingTogetherMigrateOnceAndANewerDatabaseIsRefused) {
  std::vector<std::exception_ptr> failures(6);
  {
    std::vector<std::jthread> panels;
    for (std::size_t k = 0; k < failures.size(); ++k)
      panels.emplace_back([&, k] {
        try {
          PgStore store(pg->url());
        } catch (...) {
          failures[k] = std::current_exception();
        }
      });
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  PgStore store(pg->url());
  EXPECT_EQ(store.connection().exec("SELECT COUNT(*) FROM schema_version").integer(0, 0), 1);
  EXPECT_EQ(store.schemaVersion(), kSchemaVersion);
  store.connection().exec("UPDATE schema_version SET version = 99");
  EXPECT_THROW(PgStore{pg->url()}, PgError);
}

TEST_F(PgStoreTest, AServerThatCannotBeReachedIsAnErrorThatNamesNoPassword) {
  try {
    PgStore store("postgresql://qmv@127.0.0.1:1/none", "hunter2", kSchemaVersion, 2);
    ADD_FAILURE() << "connected to nothing";
  } catch (const PgError& e) {
    EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line: " << e.what();
  }
}

}  // namespace
}  // namespace qmv::history
#endif
