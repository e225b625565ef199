#pragma once
// A panel's shifts on their way to the plant's database. Each ended shift is stored in the panel's
// own SQLite history as ever and, in the same transaction, queued in its outbox (QueueingStore), so
// that neither a database that is down nor a slow one ever holds up the panel, and a shift queued
// before a power cut is sent after it. The sender, a thread of its own with connections of its own,
// sends what waits whenever the database is reachable, retrying with a growing pause while it is
// not; it says once that the database went away and once that it is back.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "history/sqlite_store.h"
#include "history/store.h"

namespace qmv::history {

// The pause after a failed attempt: `first` after the first, doubling up to `most`.
struct SendPauses {
  std::chrono::milliseconds first{1000}, most{60000};
};

class ShiftSender {
 public:
  using StoreMaker = std::function<std::unique_ptr<Store>()>;
  using Log = std::function<void(const std::string& line)>;

  // `local` is the SQLite file whose outbox is sent; `makeRemote` connects to the database (on the
  // sender's thread, throwing when it cannot); `shown` names it in the log lines.
  ShiftSender(std::filesystem::path local, StoreMaker makeRemote, std::string shown, Log log,
              SendPauses pauses = SendPauses{});
  // Ends the thread at once; what was not sent stays queued for the next start.
  ~ShiftSender();
  ShiftSender(const ShiftSender&) = delete;
  ShiftSender& operator=(const ShiftSender&) = delete;

  // Something was queued: send it now rather than after the pause.
  void wake();
  // Waits until the outbox is empty, at most `limit` (for the tests); whether it is.
  bool waitSent(std::chrono::milliseconds limit);
  int sent() const;

 private:
  void run();
  // One round: everything queued sent; the first failure throws.
  void sendQueued(SqliteStore& local, std::unique_ptr<Store>& remote, bool& empty);

  std::filesystem::path local_;
  StoreMaker makeRemote_;
  std::string shown_;
  Log log_;
  SendPauses pauses_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, progress_;
  bool woken_ = true, stopping_ = false, empty_ = false;
  int sent_ = 0;
  std::thread thread_;  // last: started once everything it uses exists
};

// The store a sending panel's writer stores into: the local file, each shift queued with it, the
// sender woken.
class QueueingStore : public Store {
 public:
  QueueingStore(const std::filesystem::path& local, ShiftSender& sender) : local_(local), sender_(sender) {}
  void storeShift(const ShiftRecord& shift) override {
    local_.storeAndQueue(shift);
    sender_.wake();
  }
  bool holdsShift(const ShiftKey& key) override { return local_.holdsShift(key); }
  RangeSums query(const RangeQuery& range) override { return local_.query(range); }
  std::vector<ShiftKey> shifts(const std::string& machine) override { return local_.shifts(machine); }
  std::vector<PlantRow> plant(const PlantQuery& range) override { return local_.plant(range); }

 private:
  SqliteStore local_;
  ShiftSender& sender_;
};

}  // namespace qmv::history
