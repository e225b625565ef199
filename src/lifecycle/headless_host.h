#pragma once
// The host of a control that nobody looks at (qmv-export, the tests' tools): message boxes go to
// standard error under the program's name, pictures are only checked to exist, and the data events
// run when the runtime settles, never nested inside a procedure.

#include <filesystem>
#include <string>

#include "platform/host.h"

namespace qmv {

class HeadlessHost : public Host {
 public:
  HeadlessHost(std::filesystem::path projectRoot, std::string program)
      : projectRoot_(std::move(projectRoot)), program_(std::move(program)) {}

  void messageBox(const std::string& text) override;
  void processPendingEvents() override {}
  float twipsPerPixelX() const override { return kTwipsPerPixel; }
  float twipsPerPixelY() const override { return kTwipsPerPixel; }
  std::string componentFileName() const override;
  forms::PicturePtr loadPicture(const std::string& fullPath) override;

  // The design value: a 1280 panel is 19200 twips wide.
  static constexpr float kTwipsPerPixel = 15;

 private:
  std::filesystem::path projectRoot_;
  std::string program_;
};

}  // namespace qmv
