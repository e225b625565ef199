#pragma once
// The HMI file-name resolver: relative names of the project ("Parameter\Program.ini",
// "Standard\F_Exit_1024.gif") resolved against the project folder, each component matched without
// regard to case; a name that would leave the project folder is refused.

#include <filesystem>
#include <string>

namespace qmv::hmi {

class PathResolver {
 public:
  // A relative `projectRoot` is taken against the working folder now, so results stay full names.
  explicit PathResolver(std::filesystem::path projectRoot);
  // The full host file name; Fault (bad file name) for escapes, absolute or drive names.
  std::string ResolvePath(const std::string& relativeName) const;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace qmv::hmi
