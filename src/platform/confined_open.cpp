#include "platform/confined_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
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

// Where the open descriptor lies, as the system resolved it, in `target`; empty when that cannot be
// told. Asked on every read of a sheet: the link's name is written without printf, and the answer
// stays in the caller's buffer.
using LinkTarget = char[PATH_MAX + 1];
std::string_view descriptorTarget(int fd, LinkTarget& target) {
  static constexpr std::string_view kFolder = "/proc/self/fd/";
  char link[32];
  char* end = link + sizeof link;
  *--end = '\0';
  auto n = static_cast<unsigned>(fd);  // descriptors are not negative
  do *--end = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  end -= kFolder.size();
  kFolder.copy(end, kFolder.size());
  const ssize_t length = ::readlink(end, target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || target[0] != '/') return {};
  return std::string_view(target, static_cast<std::size_t>(length));
}

std::string withoutTrailingSeparator(std::string base) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// `root` resolved as it lies now, without a trailing separator; empty when it cannot be.
std::string resolvedRoot(const fs::path& root) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(root, ec);
  return ec ? std::string() : withoutTrailingSeparator(base.native());
}

// Whether the resolved path `p` is `base` or lies beneath it (both absolute, without "." or "..").
bool beneath(std::string_view base, std::string_view p) {
  if (base.empty()) return false;
  if (base == "/") return true;
  return p.starts_with(base) && (p.size() == base.size() || p[base.size()] == '/');
}

bool beneathAny(const std::vector<std::string>& bases, std::string_view p) {
  return std::any_of(bases.begin(), bases.end(), [&](const std::string& b) { return beneath(b, p); });
}

// Whether `p` is absolute and names each folder once: no empty, "." or ".." parts.
bool plainAbsolute(std::string_view p) {
  if (p.empty() || p.front() != '/') return false;
  for (std::size_t from = 1; from <= p.size();) {
    const std::size_t end = std::min(p.find('/', from), p.size());
    const std::string_view part = p.substr(from, end - from);
    if ((part.empty() && end != p.size()) || part == "." || part == "..") return false;
    from = end + 1;
  }
  return true;
}

std::vector<std::string> resolvedRoots(const std::vector<fs::path>& roots) {
  std::vector<std::string> bases;
  bases.reserve(roots.size());
  for (const fs::path& root : roots) bases.push_back(resolvedRoot(root));
  return bases;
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

bool liesBeneath(int fd, const std::vector<fs::path>& roots) { return ConfinedRoots(roots).holds(fd); }

ConfinedRoots::ConfinedRoots(std::vector<fs::path> roots) : roots_(std::move(roots)) {
  for (const fs::path& root : roots_) {
    std::string base = withoutTrailingSeparator(root.native());
    lexical_.push_back(plainAbsolute(base) ? std::move(base) : std::string());
  }
}

bool ConfinedRoots::holds(int fd) {
  LinkTarget target;
  const std::string_view opened = descriptorTarget(fd, target);
  if (opened.empty()) return false;
  if (beneathAny(resolved_, opened)) return true;
  resolved_ = resolvedRoots(roots_);
  return beneathAny(resolved_, opened);
}

namespace {

// Opens `file` only if no part of its path is a link, so that it lies where it is written; -1 when
// it cannot be opened so (a link on the way, a system without openat2, or any other failure).
int openWithoutLinks(const fs::path& file, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, file.c_str(), &how, sizeof how));
}

template <class Holds>
int openIf(const fs::path& file, int flags, Holds&& holds) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
  if (fd < 0) return -1;
  if (!holds(fd)) {
    ::close(fd);
    errno = EXDEV;
    return -1;
  }
  return fd;
}

}  // namespace

int openConfined(const fs::path& file, const std::vector<fs::path>& roots, int flags) {
  return openIf(file, flags, [&](int fd) { return liesBeneath(fd, roots); });
}

int ConfinedRoots::open(const fs::path& file, int flags) {
  // The path as written lies beneath a root, and the system met no link on the way: the file lies
  // where it is written. That costs the open alone; looking up where a descriptor lies costs more
  // than the open. Anything else takes the whole check.
  if (plainAbsolute(file.native()) && beneathAny(lexical_, file.native()))
    if (const int fd = openWithoutLinks(file, flags); fd >= 0) return fd;
  return openIf(file, flags, [&](int fd) { return holds(fd); });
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
