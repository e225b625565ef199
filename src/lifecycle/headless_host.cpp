#include "lifecycle/headless_host.h"

#include <iostream>
#include <system_error>

#include "platform/fault.h"

namespace qmv {

void HeadlessHost::messageBox(const std::string& text) {
  std::cerr << program_ << ": message: " << text << '\n';
}

std::string HeadlessHost::componentFileName() const { return (projectRoot_ / "QMV_VazezeDur.ocx").string(); }

forms::PicturePtr HeadlessHost::loadPicture(const std::string& fullPath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fullPath, ec))
    throw Fault(err::kFileNotFound, "File not found: " + fullPath);
  auto picture = std::make_shared<forms::Picture>();
  picture->path = fullPath;
  return picture;
}

}  // namespace qmv
