#include "platform/confined_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace qmv {

namespace fs = std::filesystem;

namespace {

fs::path descriptorPath(int fd) { return fs::path("/proc/self/fd") / std::to_string(fd); }

bool within(const fs::path& base, const fs::path& p) {
  const auto [b, q] = std::mismatch(base.begin(), base.end(), p.begin(), p.end());
  return b == base.end();
}

}  // namespace

PinnedFolder::PinnedFolder(PinnedFolder&& other) noexcept
    : error(std::move(other.error)), fd_(std::exchange(other.fd_, -1)) {}

PinnedFolder& PinnedFolder::operator=(PinnedFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error = std::move(other.error);
  }
  return *this;
}

PinnedFolder::~PinnedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

fs::path PinnedFolder::path() const { return descriptorPath(fd_); }

bool liesBeneath(int fd, const std::vector<fs::path>& roots) {
  std::error_code ec;
  const fs::path opened = fs::read_symlink(descriptorPath(fd), ec);
  if (ec || opened.empty() || opened.native().front() != '/') return false;
  for (const fs::path& root : roots) {
    const fs::path base = fs::weakly_canonical(root, ec);
    if (!ec && within(base, opened)) return true;
  }
  return false;
}

int openConfined(const fs::path& file, const std::vector<fs::path>& roots, int flags) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
  if (fd < 0) return -1;
  if (!liesBeneath(fd, roots)) {
    ::close(fd);
    errno = EXDEV;
    return -1;
  }
  return fd;
}

PinnedFolder pinFolder(const fs::path& folder, const std::vector<fs::path>& roots, bool create) {
  PinnedFolder pinned;
  const auto refuse = [&](const std::string& why) {
    pinned.error = folder.string() + ": " + why;
    return std::move(pinned);
  };
  // The root of the list that holds the folder as written; the walk starts there.
  const fs::path wanted = folder.lexically_normal();
  const fs::path* start = nullptr;
  for (const fs::path& root : roots)
    if (within(root.lexically_normal(), wanted) &&
        (!start || within(start->lexically_normal(), root.lexically_normal())))
      start = &root;
  if (!start)
    return refuse("lies outside " + (roots.empty() ? std::string("every root") : roots.front().string()));
  int fd = ::open(start->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    // The root itself is the caller's to trust; only what lies beneath it is checked.
    std::error_code ec;
    fs::create_directories(*start, ec);
    fd = ::open(start->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return refuse(std::strerror(errno));
  for (const fs::path& part : wanted.lexically_relative(start->lexically_normal())) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      ::close(fd);
      return refuse("climbs out of its root");
    }
    if (create && ::mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
      const int why = errno;
      ::close(fd);
      return refuse(std::strerror(why));
    }
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int why = errno;
    ::close(fd);
    if (next < 0) return refuse(std::strerror(why));
    fd = next;
    if (!liesBeneath(fd, roots)) {
      ::close(fd);
      return refuse("leads outside " + start->string());
    }
  }
  pinned.fd_ = fd;
  return pinned;
}

std::string readAndClose(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace qmv
