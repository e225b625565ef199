// Names from configuration files resolved by the files layer and the HMI's resolver: whatever a name
// holds, what it resolves to lies inside the project or a drive root, or it is refused.

#include <string>

#include "fuzz_support.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/hmi/paths.h"

namespace {

bool below(const std::filesystem::path& path, const std::filesystem::path& root) {
  const auto r = std::filesystem::weakly_canonical(root), p = std::filesystem::weakly_canonical(path);
  return std::mismatch(r.begin(), r.end(), p.begin(), p.end()).first == r.end();
}

// A project with folders of different cases and a link inside it.
const std::filesystem::path& project() {
  static const std::filesystem::path root = [] {
    const auto p = qmv::fuzz::scratch() / "project";
    qmv::fuzz::writeFile(p / "Parameter" / "Program.ini", "");
    qmv::fuzz::writeFile(p / "drive_c" / "TovinQMV" / "TQmv.ini", "");
    qmv::fuzz::writeFile(p / "Standard" / "F_Exit_1280.gif", "");
    std::error_code ec;
    std::filesystem::create_directory_symlink(p / "Standard", p / "Same", ec);
    return p;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qmv;
  const std::string name(fuzz::bytesOf(data, size));
  static Files files(project());
  static hmi::PathResolver paths(project());
  try {
    if (!below(files.map(name), project())) fuzz::finding();
  } catch (const Fault&) {
  }
  try {
    if (!below(paths.ResolvePath(name), project())) fuzz::finding();
  } catch (const Fault&) {
  }
  return 0;
}
