/*
 * Tells message boxes at once or collects them in held_ until they are told or discarded, and
 * answers a picture request with an object that carries only its path.
 */
#include "lifecycle/headless_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "platform/confined_open.h"
#include "platform/fault.h"

namespace qmv {

void HeadlessHost::messageBox(const std::string& text) {
  if (messages_ == Messages::Held) {
    held_.push_back(text);
    return;
  }
  std::cerr << program_ << ": message: " << text << '\n';
}

void HeadlessHost::tellHeldMessages() {
  for (const std::string& text : held_) std::cerr << program_ << ": message: " << text << '\n';
  // Without this a second call would print the same messages again.
  held_.clear();
}

std::string HeadlessHost::componentFileName() const { return (projectRoot_ / "QMV_VazezeDur.ocx").string(); }

forms::PicturePtr HeadlessHost::loadPicture(const std::string& fullPath) {
  // Beneath the project as the panel's host reads it, though nothing is drawn.
  const int fd = openConfined(fullPath, {projectRoot_});
  struct stat st {};
  // A negative descriptor skips fstat, and a folder that opens still fails here.
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Closed before the throw below, so a refused file leaks no descriptor.
  if (fd >= 0) ::close(fd);
  if (!regular) throw Fault(err::kFileNotFound, "File not found: " + fullPath);
  auto picture = std::make_shared<forms::Picture>();
  picture->path = fullPath;
  return picture;
}

}  // namespace qmv
