#pragma once
// The panel's writer of ended shifts: a thread of its own that only stores the records it is
// handed, so that a slow disk (each shift is synced) never holds up the thread that reads them.
// It touches nothing but its queue and its own store, opened on it at the first record; the
// records are plain values, copied in under the queue's lock.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "history/store.h"

namespace qmv::history {

class HistoryWriter {
 public:
  // Makes the store on the writer's thread, at the first record (a panel whose shift never ends
  // never opens it).
  using StoreMaker = std::function<std::unique_ptr<Store>()>;
  explicit HistoryWriter(StoreMaker makeStore);
  // Stores what is queued, then ends the thread.
  ~HistoryWriter();
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  void store(ShiftRecord record);
  // Waits until every record handed so far is stored or has failed (for the tests and the end).
  void drain();
  // How many records were stored, and the failures so far, each "source: reason" (taken: cleared).
  int stored() const;
  std::vector<std::string> takeFailures();

 private:
  void run();

  StoreMaker makeStore_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<ShiftRecord> queue_;
  bool busy_ = false, ending_ = false;
  int stored_ = 0;
  std::vector<std::string> failures_;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace qmv::history
