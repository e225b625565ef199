#pragma once
// The Host of the panel: Qt message boxes, Qt's event loop, pictures decoded by QImageReader (a
// plain Windows bitmap, the status table's background, by a reader of its own: see qt_host.cpp).

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <string>

#include "platform/host.h"

namespace qmv::panel {

// The decoded image of a picture the host loaded; a null image for none.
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

  // The design value: a 1280 panel is 19200 twips wide.
  static constexpr float kTwipsPerPixel = 15;

 private:
  std::filesystem::path projectRoot_;
  bool headless_;
  bool processing_ = false;
  QPointer<QWidget> parent_;
};

}  // namespace qmv::panel
