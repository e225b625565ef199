#pragma once
// Replacing a file so that a reader sees the old or the new content, never a half-written one,
// and a power cut leaves one of them: the text goes to a temporary file of a name no other writer
// uses, in the same folder, made there and then (never through a link), flushed to the disk, and
// renamed over the target, whose folder is flushed too.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace qmv {

// The system's file operations a durable write makes, in this order. A test replaces one to make it
// fail (errno set, -1 returned) as a full disk, a read-only mount or an input error would.
struct FileOperations {
  std::function<int(char* pattern, int suffixLength)> createTemporary = [](char* pattern, int suffixLength) {
    return ::mkostemps(pattern, suffixLength, O_CLOEXEC);
  };
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write = ::write;
  std::function<int(int fd)> sync = ::fsync;
  std::function<int(int fd)> close = ::close;
  std::function<int(const char* from, const char* to)> rename = ::rename;
};

struct AtomicWriteOptions {
  // ".<name>.XXXXXX.tmp" rather than "<name>.XXXXXX.tmp", for folders whose readers list every file.
  bool hiddenTemporary = false;
  // Missing folders on the way to the file are made first.
  bool createFolders = false;
  // The new file gets the access rights of the one it replaces.
  bool keepPermissions = false;
  // The operations to make; the system's when null.
  const FileOperations* operations = nullptr;
  // When not empty: the file's folder is opened beneath one of these at the time of writing (and
  // made there with createFolders), and written through what was opened; a folder whose name leads
  // elsewhere is refused, and nothing is made outside them.
  std::vector<std::filesystem::path> confinedTo{};
};

// Whatever fails on the way, `file` stays as it was and the temporary is removed. Throws
// std::filesystem::filesystem_error naming the file and the system's reason. A link at `file` is
// itself replaced; callers that want to keep it pass the file it points to.
void writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         const AtomicWriteOptions& options = {});

}  // namespace qmv
