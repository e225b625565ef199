#pragma once
// The host of a control that nobody looks at (qmv-export, the tests' tools): message boxes go to
// standard error under the program's name, pictures are only checked to exist, and the data events
// run when the runtime settles, never nested inside a procedure.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"

namespace qmv {

class HeadlessHost : public Host {
 public:
  // Told: each message box is a line at once. Held: kept until tellHeldMessages, for a program that
  // says what failed more clearly itself and tells them only when it has nothing better.
  enum class Messages { Told, Held };

  HeadlessHost(std::filesystem::path projectRoot, std::string program, Messages messages = Messages::Told)
      : projectRoot_(std::move(projectRoot)), program_(std::move(program)), messages_(messages) {}

  // The held message boxes as lines on standard error, in order; none are held afterwards.
  void tellHeldMessages();
  // The held message boxes forgotten, for a failure the program has told more clearly.
  void discardHeldMessages() { held_.clear(); }
  const std::vector<std::string>& heldMessages() const { return held_; }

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
  Messages messages_;
  std::vector<std::string> held_;
};

}  // namespace qmv
