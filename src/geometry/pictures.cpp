#include "geometry/pictures.h"

#include <exception>
#include <iostream>

#include "services/process.h"

namespace qmv {

std::string HoleOCXNamen(Process& process) {
  Procedure p(process.errors, "HoleOCXNamen");
  std::string name;
  p.step([&] {
    // The host may name the component the Windows way or with a host path.
    std::string file = process.platform.host.componentFileName();
    const auto slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file.erase(0, slash + 1);
    const auto dot = file.rfind('.');
    if (dot != std::string::npos) file.erase(dot);
    name = file;
  });
  return name;
}

forms::PicturePtr LadeBild(Process& process, const std::string& relativeName) {
  // A missing picture is the operator's business, not the error reporter's: it is told here and
  // the caller goes on without the picture.
  Platform& platform = process.platform;
  forms::PicturePtr result;
  try {
    result = platform.host.loadPicture(platform.paths.ResolvePath(relativeName));
    return result;
  } catch (...) {
  }
  // A name the resolver refuses is shown as the caller gave it, so the operator still learns which
  // picture is missing.
  std::string full = relativeName;
  try {
    full = platform.paths.ResolvePath(relativeName);
  } catch (...) {
  }
  try {
    platform.host.messageBox("Picture '" + full + "' can not be loaded !");
  } catch (const std::exception& e) {
    std::cerr << "QMV_VazezeDur: message box failed: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "QMV_VazezeDur: message box failed\n";
  }
  return result;
}

}  // namespace qmv
