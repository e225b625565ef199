/*
 * Carries finished shifts from the local SQLite outbox to the plant's database on a thread of its
 * own. Each pass waits for a wake-up or a pause, opens whichever store is missing, sends what is
 * queued and publishes whether the outbox is empty. The mutex guards only the flags and the
 * counter; the stores belong to the thread.
 */
#include "history/shift_sender.h"

#include <algorithm>

namespace qmv::history {

// The thread runs as soon as it is constructed, so the members run() uses must be declared before
// thread_.
ShiftSender::ShiftSender(std::filesystem::path local, StoreMaker makeRemote, std::string shown, Log log,
                         SendPauses pauses)
    : local_(std::move(local)),
      makeRemote_(std::move(makeRemote)),
      shown_(std::move(shown)),
      log_(std::move(log)),
      pauses_(pauses),
      thread_([this] { run(); }) {}

// Waits for a database call in progress to return; shifts not yet sent stay queued in the file.
ShiftSender::~ShiftSender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ShiftSender::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
    // Withdraws the last result, so waitSent() called after this cannot return on an outbox seen
    // empty earlier.
    empty_ = false;
  }
  wake_.notify_all();
}

bool ShiftSender::waitSent(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return progress_.wait_for(lock, limit, [this] { return empty_ && !woken_; });
}

int ShiftSender::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void ShiftSender::sendQueued(SqliteStore& local, std::unique_ptr<Store>& remote, bool& empty) {
  for (const QueuedShift& q : local.queued()) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    // Stored first, unqueued after: a failure in between sends the shift again rather than losing
    // it. A queued shift that no longer loads is dropped from the queue, yet still counted.
    if (const std::optional<ShiftRecord> shift = local.load(q.key)) remote->storeShift(*shift);
    local.unqueue(q);
    std::lock_guard lock(mutex_);
    ++sent_;
  }
  // Asked again because shifts may have been queued during the loop.
  empty = local.queued().empty();
}

void ShiftSender::run() {
  std::unique_ptr<SqliteStore> local;
  std::unique_ptr<Store> remote;
  bool down = false, localBroken = false;
  std::chrono::milliseconds pause = pauses_.first;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Without a wake-up the outbox is looked at again after the pause: a shift queued by another
      // program (or before a restart) is sent too.
      wake_.wait_for(lock, down ? pause : pauses_.most, [this] { return woken_ || stopping_; });
      if (stopping_) return;
      woken_ = false;
    }
    bool empty = false;
    try {
      // No file yet: no shift has ended, nothing waits (and the panel's folder is not made here).
      if (!local && std::filesystem::exists(local_)) local = std::make_unique<SqliteStore>(local_);
      if (!local || local->queued().empty()) {
        empty = true;
      } else {
        if (!remote) remote = makeRemote_();
        sendQueued(*local, remote, empty);
      }
      localBroken = false;
      if (down && remote)
        log_("the plant's database " + shown_ + " is reachable again; the queued shifts are sent");
      if (remote) down = false;
      pause = pauses_.first;
    } catch (const SqliteError& e) {
      // The panel's own file: said once, tried again after the longest pause.
      local.reset();
      if (!localBroken)
        log_("the outbox of " + local_.string() + " cannot be read (" + e.what() +
             "); its shifts are not sent");
      localBroken = true;
      continue;
    } catch (const std::exception& e) {
      // Dropped so that the next try connects anew.
      remote.reset();
      // The pause doubles up to the limit: with 1 s first and 5 s at most, the waits are 1, 2, 4,
      // 5, 5.
      pause = down ? std::min(pause * 2, pauses_.most) : pauses_.first;
      if (!down)
        log_("the plant's database " + shown_ + " cannot be reached (" + e.what() +
             "); the shifts wait in the local history and are sent when it is back");
      down = true;
      std::lock_guard lock(mutex_);
      // A wake-up during the failed try is cleared, so the pause is kept.
      woken_ = false;
    }
    {
      std::lock_guard lock(mutex_);
      // A wake-up during the pass may mean a newer shift, so its result is not published.
      if (!woken_) empty_ = empty;
    }
    progress_.notify_all();
  }
}

}  // namespace qmv::history
