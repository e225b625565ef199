#pragma once
// Windows-style names of the system ("C:\TovinQMV\TQmv.ini", "c:\TovinPresets.ini",
// "d:\Archiv\QMV") mapped onto host folders: a drive letter to a configured root, "\" to "/", and
// each path component matched without regard to case against what exists, as on the panel's
// original file system. The system's strings keep their spelling; only this layer knows the mapping.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qmv {

class Files {
 public:
  // `projectRoot`: the panel project folder; names without a drive letter are relative to it, and
  // drive letters without a configured root map to `projectRoot`/drive_<letter> (lower case). A
  // relative `projectRoot` is taken against the working folder now.
  explicit Files(std::filesystem::path projectRoot);
  void setDriveRoot(char letter, std::filesystem::path root);

  const std::filesystem::path& projectRoot() const { return projectRoot_; }
  // The project's folder and every configured drive root: where a mapped name may lead.
  std::vector<std::filesystem::path> roots() const;

  // Host path for a system name. Absolute host paths ("/...") pass with case matching only. A name
  // whose ".." would climb above its root, that holds a control character, or whose links lead out
  // of the project and every drive root is refused with a Fault (bad file name).
  std::filesystem::path map(std::string_view systemName) const;

  // Matches `relative` (already split on "\" or "/") below `root` component by component without
  // regard to case; components that do not exist are kept as written. Refuses escapes.
  static std::filesystem::path matchBelow(const std::filesystem::path& root, std::string_view relative);

  // `path` itself, when what it leads to (its links followed as far as it exists) lies below one of
  // `roots`; otherwise a Fault (bad file name) that names both.
  static std::filesystem::path confined(const std::filesystem::path& path,
                                        const std::vector<std::filesystem::path>& roots);

 private:
  std::filesystem::path projectRoot_;
  std::map<char, std::filesystem::path> drives_;
};

}  // namespace qmv
