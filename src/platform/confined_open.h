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

// Roots for a caller that opens beneath the same ones again and again (the sheet library, on every
// change of a sheet): what their names lead to is resolved once and kept, so that a file that lies
// beneath one of them costs a look at the descriptor alone, or nothing beyond the open when its path
// as written lies beneath a root and holds no link. A file beneath none of them is judged against
// the roots as they lie now, so a root that moved is followed, never refused on the way.
class ConfinedRoots {
 public:
  ConfinedRoots() = default;
  explicit ConfinedRoots(std::vector<std::filesystem::path> roots);

  const std::vector<std::filesystem::path>& roots() const { return roots_; }
  // As openConfined.
  int open(const std::filesystem::path& file, int flags = 0);
  // As liesBeneath.
  bool holds(int fd);

 private:
  std::vector<std::filesystem::path> roots_;
  std::vector<std::string> resolved_;  // what roots_ led to when last resolved; empty before
  std::vector<std::string> lexical_;   // roots_ as written, "" for one that is not plain
};

// What is left to read of the open file `fd` (as far as it could be read), which is then closed.
std::string readAndClose(int fd);

// Whether the open descriptor `fd` lies beneath (or is) one of `roots`.
bool liesBeneath(int fd, const std::vector<std::filesystem::path>& roots);

}  // namespace qmv
