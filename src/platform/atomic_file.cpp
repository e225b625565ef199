#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace qmv {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return std::error_code(errno != 0 ? errno : EIO, std::generic_category()); }

// Closes the descriptor when it goes out of scope, unless it was closed on purpose.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A name no other writer uses, created here and now (never an existing file, nor through a link):
// "<name>.XXXXXX.tmp", hidden as ".<name>.XXXXXX.tmp" when asked.
int createTemporary(const fs::path& file, bool hidden, fs::path& temporary) {
  std::string pattern = (file.parent_path() / ((hidden ? "." : "") + file.filename().string())).string();
  pattern += ".XXXXXX.tmp";
  errno = 0;
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  temporary = pattern;
  return fd;
}

// Writes all of `text`, then makes it durable before anyone may see it under the target's name.
void writeDurably(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(lastError());
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) throw std::system_error(lastError());
}

// The folder's entry for the renamed file reaches the disk too, or a power cut could bring back the
// old name's content, or none.
void syncFolder(const fs::path& folder) {
  Descriptor dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void writeFileAtomically(const fs::path& file, std::string_view text, const AtomicWriteOptions& options) {
  std::error_code ec;
  if (options.createFolders && !file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  const fs::file_status old = options.keepPermissions ? fs::status(file, ec) : fs::file_status();

  fs::path temporary;
  Descriptor out{createTemporary(file, options.hiddenTemporary, temporary)};
  if (out.fd < 0) throw fs::filesystem_error("cannot create a temporary file", temporary, lastError());
  const auto discard = [&] { fs::remove(temporary, ec); };
  try {
    const mode_t mode = fs::exists(old) ? static_cast<mode_t>(old.permissions()) & 07777 : newFileMode();
    if (::fchmod(out.fd, mode) != 0) throw std::system_error(lastError());
    writeDurably(out.fd, text);
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0) throw std::system_error(lastError());
  } catch (const std::system_error& e) {
    discard();
    throw fs::filesystem_error("cannot write", temporary, e.code());
  }
  try {
    if (options.replace)
      options.replace(temporary, file);
    else
      fs::rename(temporary, file);
  } catch (...) {
    discard();
    throw;
  }
  syncFolder(file.parent_path());
}

}  // namespace qmv
