/*
 * Queues shift records and stores them one by one on a background thread, in the order handed
 * over. store and the destructor wake run through wake_; run answers drain through idle_. mutex_
 * guards queue, flags, count and failures, but is released while the store is opened or written.
 */
#include "history/history_writer.h"

#include <exception>
#include <utility>

namespace qmv::history {

HistoryWriter::HistoryWriter(StoreMaker makeStore)
    : makeStore_(std::move(makeStore)), thread_([this] { run(); }) {}

HistoryWriter::~HistoryWriter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void HistoryWriter::store(ShiftRecord record) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(record));
  }
  wake_.notify_all();
}

void HistoryWriter::drain() {
  std::unique_lock lock(mutex_);
  // The queue is already empty while the last record is being written, hence the test of busy_
  // too.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

int HistoryWriter::stored() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

std::vector<std::string> HistoryWriter::takeFailures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

void HistoryWriter::run() {
  std::unique_ptr<Store> store;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !queue_.empty() || ending_; });
    // Empty here means ending_ is set; queued records are stored before the thread ends.
    if (queue_.empty()) break;
    ShiftRecord record = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::string failure;
    try {
      // If makeStore_ throws, store stays null and the next record tries again.
      if (!store) store = makeStore_();
      store->storeShift(record);
    } catch (const std::exception& e) {
      failure = record.source + ": " + e.what();
    }
    lock.lock();
    busy_ = false;
    if (failure.empty())
      ++stored_;
    else
      failures_.push_back(failure);
    if (queue_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace qmv::history
