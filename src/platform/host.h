#pragma once
// Host: what the control needs of the program that hosts it (the panel, or a test's fake).

#include <memory>
#include <string>

#include "platform/forms/picture.h"

namespace qmv {

class Host {
 public:
  virtual ~Host() = default;
  // Modal message box with only an OK button; returns when the operator confirmed.
  virtual void messageBox(const std::string& text) = 0;
  // Lets queued user-interface events run (repaint, key presses, data events).
  virtual void processPendingEvents() = 0;
  virtual float twipsPerPixelX() const = 0;
  virtual float twipsPerPixelY() const = 0;
  // The running component's own file name, with folder and extension.
  virtual std::string componentFileName() const = 0;
  // Loads a picture from a full host path; throws Fault when it cannot.
  virtual forms::PicturePtr loadPicture(const std::string& fullPath) = 0;
};

}  // namespace qmv
