/*
 * Gives the control its message boxes, event processing and pictures through Qt. In a headless run
 * the message text goes to standard error, so nothing waits for a click. A picture is decoded as
 * it is loaded, and one that yields no image ends in a Fault.
 */
#include "qt_host.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <iostream>

#include "platform/fault.h"

namespace qmv::panel {

QtHost::QtHost(std::filesystem::path projectRoot, bool headless)
    : projectRoot_(std::move(projectRoot)), headless_(headless) {}

void QtHost::messageBox(const std::string& text) {
  if (headless_) {
    std::cerr << "qmv-panel: message: " << text << '\n';
    return;
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("QMV_VazezeDur"), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

void QtHost::processPendingEvents() {
  // The control calls this from inside its own event handlers; a nested call from an event run
  // here would recurse without end.
  if (processing_) return;
  processing_ = true;
  QCoreApplication::processEvents();
  processing_ = false;
}

std::string QtHost::componentFileName() const { return (projectRoot_ / "QMV_VazezeDur.ocx").string(); }

forms::PicturePtr QtHost::loadPicture(const std::string& fullPath) {
  QImageReader reader(QString::fromStdString(fullPath));
  QImage image = reader.read();
  if (image.isNull()) {
    throw Fault(err::kFileNotFound,
                "File not found: " + fullPath + " (" + reader.errorString().toStdString() + ")");
  }
  auto picture = std::make_shared<forms::Picture>();
  picture->path = fullPath;
  // The size is taken before the image is moved away below.
  picture->width = image.width();
  picture->height = image.height();
  // The deleter restores the real type, which the void pointer has lost; the image is freed with
  // its last owner.
  picture->native =
      std::shared_ptr<void>(new QImage(std::move(image)), [](void* p) { delete static_cast<QImage*>(p); });
  return picture;
}

}  // namespace qmv::panel
