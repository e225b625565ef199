#pragma once
// An advisory lock that serialises the programs writing one file: a lock file beside it
// ("<file>.lock", never followed through a link, readable by its user only), locked while the holder reads,
// changes and replaces the file. The system drops it when the holder ends, however it ends.

#include <chrono>
#include <filesystem>
#include <string>

namespace qmv {

class FileLock {
 public:
  enum class Result { Held, Busy, Unavailable };

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { release(); }

  // Waits up to `wait` for the lock of `file` (zero: takes it only when it is free). Busy: another holder
  // kept it all that time. Unavailable: no lock file can be made beside it (a read-only folder); `why` says
  // the reason.
  Result acquire(const std::filesystem::path& file, std::chrono::milliseconds wait,
                 std::string* why = nullptr);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace qmv
