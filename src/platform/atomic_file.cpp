#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/confined_open.h"

namespace qmv {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return std::error_code(errno != 0 ? errno : EIO, std::generic_category()); }

// A name no other writer uses, created here and now (never an existing file, nor through a link):
// "<name>.XXXXXX.tmp", hidden as ".<name>.XXXXXX.tmp" when asked.
int createTemporary(const FileOperations& ops, const fs::path& file, bool hidden, fs::path& temporary) {
  std::string pattern = (file.parent_path() / ((hidden ? "." : "") + file.filename().string())).string();
  pattern += ".XXXXXX.tmp";
  errno = 0;
  const int fd = ops.createTemporary(pattern.data(), 4);
  temporary = pattern;
  return fd;
}

// Writes all of `text`, then makes it durable before anyone may see it under the target's name.
void writeDurably(const FileOperations& ops, int fd, std::string_view text) {
  while (!text.empty()) {
    errno = 0;
    const ssize_t n = ops.write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(lastError());
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  errno = 0;
  if (ops.sync(fd) != 0) throw std::system_error(lastError());
}

// The folder's entry for the renamed file reaches the disk too, or a power cut could bring back the
// old name's content, or none.
void syncFolder(const FileOperations& ops, const fs::path& folder) {
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ops.sync(dir);
  ::close(dir);
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void writeFileAtomically(const fs::path& file, std::string_view text, const AtomicWriteOptions& options) {
  static const FileOperations kSystem;
  const FileOperations& ops = options.operations ? *options.operations : kSystem;
  std::error_code ec;
  // Everything after goes through the folder opened here, wherever its name may lead by then.
  fs::path target = file;
  PinnedFolder folder;
  if (!options.confinedTo.empty()) {
    folder =
        pinFolder(file.parent_path().empty() ? fs::current_path(ec) : fs::absolute(file.parent_path(), ec),
                  options.confinedTo, options.createFolders);
    if (!folder.valid())
      throw fs::filesystem_error("refused (" + folder.error + ")", file,
                                 std::make_error_code(std::errc::permission_denied));
    target = folder.path() / file.filename();
  } else if (options.createFolders && !file.parent_path().empty()) {
    fs::create_directories(file.parent_path(), ec);
  }
  const fs::file_status old = options.keepPermissions ? fs::status(target, ec) : fs::file_status();

  fs::path temporary;
  int fd = createTemporary(ops, target, options.hiddenTemporary, temporary);
  if (fd < 0) throw fs::filesystem_error("cannot create a temporary file", temporary, lastError());
  const auto discard = [&] { fs::remove(temporary, ec); };
  try {
    const mode_t mode = fs::exists(old) ? static_cast<mode_t>(old.permissions()) & 07777 : newFileMode();
    if (::fchmod(fd, mode) != 0) throw std::system_error(lastError());
    writeDurably(ops, fd, text);
    errno = 0;
    const int closed = ops.close(std::exchange(fd, -1));
    if (closed != 0) throw std::system_error(lastError());
  } catch (const std::system_error& e) {
    if (fd >= 0) ::close(fd);
    discard();
    throw fs::filesystem_error("cannot write", temporary, e.code());
  }
  errno = 0;
  if (ops.rename(temporary.c_str(), target.c_str()) != 0) {
    const std::error_code why = lastError();
    discard();
    throw fs::filesystem_error("cannot replace", file, why);
  }
  syncFolder(ops, target.parent_path());
}

}  // namespace qmv
