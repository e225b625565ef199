/*
 * Follows a shift from the local SQLite file, where it is stored and queued, to the PostgreSQL
 * database. QueueingStore keeps the shift locally at once, and a ShiftSender working in the
 * background takes it from the queue and retries until the database accepts it. The queue lives in
 * the file, so it outlasts both objects. The outbox test needs no server; the sender's tests are
 * built only with libpq and are skipped when no test server runs.
 */
#include "history/shift_sender.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/fake_platform.h"
#ifdef QMV_HAVE_LIBPQ
#include "history/pg_store.h"
#include "pg_test_database.h"
#endif

namespace qmv::history {
namespace {

using namespace std::chrono_literals;

// The day is added to 10, so shift(1) is 2022-12-11. The same day with another count stands for a
// shift that was read again: same key, new figures.
ShiftRecord shift(int day, double count = 2) {
  ShiftRecord r;
  r.key = {"M1", "2022-12-" + std::to_string(10 + day), 1};
  r.source = "sheet " + std::to_string(day);
  r.runTime = 0.25;
  r.modes = 7;
  r.faults = {{1, 4, count, 0.01, {}}};
  return r;
}

TEST(OutboxTest, AShiftQueuedAgainWhileBeingSentStaysForTheNextRound) {
  qmv::test::TempDir dir;
  SqliteStore store(dir.path() / "history.sqlite");
  store.storeAndQueue(shift(1));
  store.storeAndQueue(shift(2));
  std::vector<QueuedShift> waiting = store.queued();
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].key, (ShiftKey{"M1", "2022-12-11", 1}));
  store.storeAndQueue(shift(1, 5));  // read again before the first was sent
  // This entry was taken before the shift was queued again, so it no longer matches what waits and
  // must not remove it. Otherwise the count of 5 would never be sent.
  store.unqueue(waiting[0]);
  store.unqueue(waiting[1]);
  waiting = store.queued();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].key.date, "2022-12-11");
  EXPECT_EQ(store.load(waiting[0].key)->faults.at(0).count, 5);
  store.storeShift(shift(3));  // stored alone: not queued
  EXPECT_EQ(store.queued().size(), 1u);
  EXPECT_FALSE(store.load({"M9", "2022-12-11", 1}));
}

#ifdef QMV_HAVE_LIBPQ

class ShiftSenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    pg = test::PgTestDatabase::create(why);
    if (!pg) GTEST_SKIP() << why;
  }

  // The database as the panel reaches it: unreachable while `down` (nothing listens on the port).
  std::unique_ptr<ShiftSender> sender() {
    // The sender calls the first function when it needs a connection, so a change of `down` takes
    // effect at the next attempt. Both functions use the fixture from the sender's thread, hence
    // the atomic flag and the locked log. The short pauses fit many attempts into the 300 ms a
    // test waits.
    return std::make_unique<ShiftSender>(
        file,
        [this]() -> std::unique_ptr<Store> {
          if (down)
            return std::make_unique<PgStore>("postgresql://qmv@127.0.0.1:1/none", "", kSchemaVersion, 2);
          return std::make_unique<PgStore>(pg->url());
        },
        "the plant's",
        [this](const std::string& line) {
          std::lock_guard lock(mutex);
          log.push_back(line);
        },
        SendPauses{10ms, 50ms});
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex);
    return log;
  }
  // Counts over a connection of its own, so it sees what the server holds and not what the sender
  // believes.
  std::size_t held() { return PgStore(pg->url()).shifts("M1").size(); }

  std::unique_ptr<test::PgTestDatabase> pg;
  qmv::test::TempDir dir;
  std::filesystem::path file = dir.path() / "history.sqlite";
  std::atomic<bool> down{false};
  std::mutex mutex;
  std::vector<std::string> log;
};

TEST_F(ShiftSenderTest, ShiftsEndedWhileTheDatabaseIsDownArriveWhenItIsBackSaidOnceEach) {
  down = true;
  std::unique_ptr<ShiftSender> s = sender();
  {
    QueueingStore store(file, *s);
    for (int day = 0; day < 3; ++day) store.storeShift(shift(day));
    EXPECT_TRUE(store.holdsShift(shift(2).key));  // kept locally at once
  }
  // False means that the time ran out with shifts still waiting.
  EXPECT_FALSE(s->waitSent(300ms));
  ASSERT_EQ(lines().size(), 1u) << "many attempts, one line";
  EXPECT_NE(lines()[0].find("cannot be reached"), std::string::npos) << lines()[0];
  down = false;
  EXPECT_TRUE(s->waitSent(10s));
  EXPECT_EQ(held(), 3u);
  // Counts shifts delivered, not attempts.
  EXPECT_EQ(s->sent(), 3);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_NE(lines()[1].find("reachable again"), std::string::npos) << lines()[1];
  EXPECT_TRUE(SqliteStore(file).queued().empty());
}

TEST_F(ShiftSenderTest, AConnectionLostBetweenShiftsIsMadeAgain) {
  std::unique_ptr<ShiftSender> s = sender();
  QueueingStore store(file, *s);
  store.storeShift(shift(0));
  ASSERT_TRUE(s->waitSent(10s));
  pg->dropConnections();  // the server restarted, say
  store.storeShift(shift(1));
  // Same key as the first shift, so three stores leave two shifts in the database, the first with
  // its count now 7.
  store.storeShift(shift(0, 7));  // read again: sent again, replacing it
  ASSERT_TRUE(s->waitSent(10s));
  EXPECT_EQ(held(), 2u);
  EXPECT_EQ(PgStore(pg->url()).query({"M1", 1, "2022-12-10", "2022-12-10"}).faults.at(0).count, 7);
}

TEST_F(ShiftSenderTest, WhatWasNotSentBeforeTheEndIsSentAfterTheNextStart) {
  down = true;
  {
    // Declared before the store, which refers to it, so that the store is destroyed first. The end
    // of the block stops the sender with both shifts still queued.
    std::unique_ptr<ShiftSender> s = sender();
    QueueingStore store(file, *s);
    store.storeShift(shift(0));
    store.storeShift(shift(1));
  }
  EXPECT_EQ(SqliteStore(file).queued().size(), 2u);
  down = false;
  // No shift is stored this time: the new sender has to find the two waiting in the file by
  // itself.
  std::unique_ptr<ShiftSender> s = sender();
  EXPECT_TRUE(s->waitSent(10s));
  EXPECT_EQ(held(), 2u);
}

#endif

}  // namespace
}  // namespace qmv::history
