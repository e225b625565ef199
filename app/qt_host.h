#pragma once
// The Host of the panel: Qt message boxes, Qt's event loop, pictures decoded by QImageReader.
//
// A plain Windows bitmap (uncompressed, 24 or 32 bits, the backgrounds of the status table) is
// checked at once and decoded on a thread of its own: the decoding of a page-sized bitmap takes as
// long as the rest of the control's start-up, and the picture is not drawn before the first paint.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"

namespace qmv::panel {

// The decoded image of a picture the host loaded; a null image for none. Waits for a decoding still
// under way.
QImage imageOf(const forms::Picture& picture);

class QtHost : public Host {
 public:
  // `headless`: message boxes go to standard error instead of waiting for an operator.
  QtHost(std::filesystem::path projectRoot, bool headless);

  void messageBox(const std::string& text) override;
  void processPendingEvents() override;
  float twipsPerPixelX() const override { return kTwipsPerPixel; }
  float twipsPerPixelY() const override { return kTwipsPerPixel; }
  std::string componentFileName() const override;
  forms::PicturePtr loadPicture(const std::string& fullPath) override;

  void setDialogParent(QWidget* parent) { parent_ = parent; }
  // While held back (the control started before the panel has an event loop), message boxes wait,
  // in order, and no events run; let go, the waiting messages are shown.
  void holdBack(bool hold);

  // The design value: a 1280 panel is 19200 twips wide.
  static constexpr float kTwipsPerPixel = 15;

 private:
  std::filesystem::path projectRoot_;
  bool headless_;
  bool processing_ = false;
  bool heldBack_ = false;
  std::vector<std::string> heldMessages_;
  QPointer<QWidget> parent_;
};

}  // namespace qmv::panel
