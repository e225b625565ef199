#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace qmv {

FileLock::Result FileLock::acquire(const std::filesystem::path& file, std::chrono::milliseconds wait,
                                   std::string* why) {
  release();
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  // The user's alone: whoever may open the lock file may hold it and keep every save out.
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (why) *why = lockFile.string() + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  // One made before by an older panel may be open to all; its owner closes it.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  const auto until = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
      if (why) *why = lockFile.string() + ": held by another program";
      ::close(fd);
      return Result::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fd_ = fd;
  return Result::Held;
}

void FileLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // drops the lock
  fd_ = -1;
}

}  // namespace qmv
