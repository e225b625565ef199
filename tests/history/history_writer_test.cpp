#include "history/history_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "history/sqlite_store.h"
#include "support/fake_platform.h"

namespace qmv::history {
namespace {

ShiftRecord shift(int day) {
  ShiftRecord r;
  r.key = {"M1", "2022-12-" + std::to_string(10 + day), 1};
  r.source = "sheet " + std::to_string(day);
  r.runTime = 0.25;
  r.modes = 7;
  r.faults = {{1, 4, 2, 0.01, {}}};
  return r;
}

TEST(HistoryWriterTest, StoresWhatItIsHandedOnItsOwnThread) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "history.sqlite";
  {
    HistoryWriter writer([&] { return std::make_unique<SqliteStore>(file); });
    for (int day = 0; day < 5; ++day) writer.store(shift(day));
    writer.store(shift(2));  // the same shift again: kept once
    writer.drain();
    EXPECT_EQ(writer.stored(), 6);
    EXPECT_TRUE(writer.takeFailures().empty());
    writer.store(shift(7));  // stored before the writer ends
  }
  SqliteStore store(file);
  EXPECT_EQ(store.shifts("M1").size(), 6u);
  EXPECT_EQ(store.query({"M1", 1, "2022-12-01", "2022-12-31"}).faults.at(0).count, 12);
}

TEST(HistoryWriterTest, AStoreThatFailsIsSaidAndTriedAgainForTheNextShift) {
  int made = 0;
  test::TempDir dir;
  HistoryWriter writer([&]() -> std::unique_ptr<Store> {
    if (++made == 1) throw std::runtime_error("disk gone");
    return std::make_unique<SqliteStore>(dir.path() / "history.sqlite");
  });
  writer.store(shift(0));
  writer.drain();
  const std::vector<std::string> failures = writer.takeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "sheet 0: disk gone");
  writer.store(shift(1));
  writer.drain();
  EXPECT_EQ(writer.stored(), 1);
}

}  // namespace
}  // namespace qmv::history
