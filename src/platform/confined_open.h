#pragma once
// Opening beneath a folder at the moment of use: what is opened is what is checked, so a folder
// replaced by a link leading out after start (or between a check and the open) is refused. Links
// that stay beneath the folder are followed. Linux: the opened descriptor's own path
// (/proc/self/fd/N) tells where it lies, and the caller goes on through that descriptor.

#include <filesystem>
#include <string>
#include <vector>

namespace qmv {

// A folder held open; its `path()` names the folder that was opened, whatever its name leads to
// later. Empty when the open failed, with `error` saying why.
class PinnedFolder {
 public:
  PinnedFolder() = default;
  PinnedFolder(PinnedFolder&& other) noexcept;
  PinnedFolder& operator=(PinnedFolder&& other) noexcept;
  ~PinnedFolder();

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::filesystem::path path() const;
  std::string error;

 private:
  friend PinnedFolder pinFolder(const std::filesystem::path&, const std::vector<std::filesystem::path>&,
                                bool);
  int fd_ = -1;
};

// Opens `folder` (missing folders on the way made when `create`), each step checked to lie beneath
// one of `roots` (taken as they lie now); nothing is made or listed outside them.
PinnedFolder pinFolder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& roots,
                       bool create = false);

// Opens `file` for reading (open(2) flags besides O_RDONLY may be added) and keeps the descriptor only
// when what was opened lies beneath one of `roots`; -1 with errno EXDEV otherwise.
int openConfined(const std::filesystem::path& file, const std::vector<std::filesystem::path>& roots,
                 int flags = 0);

// What is left to read of the open file `fd` (as far as it could be read), which is then closed.
std::string readAndClose(int fd);

// Whether the open descriptor `fd` lies beneath (or is) one of `roots`.
bool liesBeneath(int fd, const std::vector<std::filesystem::path>& roots);

}  // namespace qmv
