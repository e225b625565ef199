#include "host/qt_host.h"

#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/confined_open.h"
#include "platform/fault.h"

namespace qmv::panel {

namespace {

// What `Picture::native` holds.
struct NativeImage {
  QImage image;
};

std::uint32_t le32(const uchar* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const uchar* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The layout of a plain bitmap: file and info header, no compression, 24 or 32 bits per pixel, the
// whole pixel array in the file. Anything else is left to QImageReader. Read here, a page-sized
// background comes straight in the form the page is drawn in.
struct PlainBitmap {
  int width = 0, height = 0, bits = 0;
  bool topDown = false;
  qsizetype offset = 0, stride = 0;
};

// From the file's first 54 bytes, `header`, and its size.
bool plainBitmap(const QByteArray& header, qsizetype fileSize, PlainBitmap& b) {
  const auto* d = reinterpret_cast<const uchar*>(header.constData());
  if (header.size() < 54 || d[0] != 'B' || d[1] != 'M' || le32(d + 14) < 40 || le16(d + 26) != 1)
    return false;
  const auto width = static_cast<std::int32_t>(le32(d + 18)),
             height = static_cast<std::int32_t>(le32(d + 22));
  b.bits = le16(d + 28);
  if ((b.bits != 24 && b.bits != 32) || le32(d + 30) != 0 || width <= 0 || width > 32768 || height == 0 ||
      height < -32768 || height > 32768)
    return false;
  b.width = width;
  b.height = height < 0 ? -height : height;
  b.topDown = height < 0;
  b.offset = le32(d + 10);
  b.stride = (static_cast<qsizetype>(width) * b.bits + 31) / 32 * 4;
  return b.offset >= 54 && b.offset + b.stride * b.height <= fileSize;
}

// The pixels of the plain bitmap `file`, checked as `b`.
QImage decode(const QByteArray& file, const PlainBitmap& b) {
  QImage image(b.width, b.height, QImage::Format_RGB32);
  const auto* d = reinterpret_cast<const uchar*>(file.constData()) + b.offset;
  const int step = b.bits / 8;
  for (int y = 0; y < b.height; ++y) {
    const uchar* in = d + (b.topDown ? y : b.height - 1 - y) * b.stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < b.width; ++x, in += step) out[x] = qRgb(in[2], in[1], in[0]);
  }
  return image;
}

// The bytes of the picture file `path`, opened beneath the project at this moment (a folder that
// became a link leading out is refused) and no larger than a picture may be.
QByteArray readPictureFile(const std::string& path, const std::filesystem::path& project) {
  constexpr qint64 kMaxPicture = 64 * 1024 * 1024;
  const int fd = openConfined(path, {project});
  if (fd < 0) throw Fault(err::kFileNotFound, "File not found: " + path + " (" + std::strerror(errno) + ")");
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw Fault(err::kFileNotFound, "File not found: " + path);
  }
  if (file.size() > kMaxPicture) throw Fault(err::kFileNotFound, "File not found: " + path + " (too large)");
  return file.readAll();
}

}  // namespace

QImage imageOf(const forms::Picture& picture) {
  if (!picture.native) return {};
  return static_cast<const NativeImage*>(picture.native.get())->image;
}

QtHost::QtHost(std::filesystem::path projectRoot, bool headless)
    : projectRoot_(std::move(projectRoot)), headless_(headless) {}

void QtHost::messageBox(const std::string& text) {
  if (headless_) {
    std::cerr << "qmv-panel: message: " << text << '\n';
    return;
  }
  if (presenter_) return presenter_->presentMessage(text);
  // No page yet to show it on (start-up): it waits for one, and the log has it at once.
  std::cerr << "qmv-panel: message: " << text << '\n';
  waiting_.push_back(text);
}

void QtHost::setMessagePresenter(MessagePresenter* presenter) {
  presenter_ = presenter;
  if (!presenter_ || waiting_.empty()) return;
  // Once the event loop runs, the page is shown and can wait for the operator.
  QTimer::singleShot(0, &timers_, [this] {
    while (presenter_ && !waiting_.empty()) {
      const std::string text = waiting_.front();
      waiting_.erase(waiting_.begin());
      presenter_->presentMessage(text);
    }
  });
}

void QtHost::processPendingEvents() {
  // The control calls this from inside its own event handlers; a nested call from an event run
  // here would recurse without end.
  if (processing_) return;
  processing_ = true;
  if (beforeProcessing_) beforeProcessing_();
  QCoreApplication::processEvents();
  processing_ = false;
}

std::string QtHost::componentFileName() const { return (projectRoot_ / "QMV_VazezeDur.ocx").string(); }

forms::PicturePtr QtHost::loadPicture(const std::string& fullPath) {
  auto picture = std::make_shared<forms::Picture>();
  auto native = std::make_shared<NativeImage>();
  picture->path = fullPath;
  const QByteArray bytes = readPictureFile(fullPath, projectRoot_);
  PlainBitmap bitmap;
  if (QString::fromStdString(fullPath).endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) &&
      plainBitmap(bytes.left(54), bytes.size(), bitmap)) {
    native->image = decode(bytes, bitmap);
  } else {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) {
      throw Fault(err::kFileNotFound,
                  "File not found: " + fullPath + " (" + reader.errorString().toStdString() + ")");
    }
    // In the form the page is drawn in, so that no drawing converts it again.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    native->image = std::move(image);
  }
  picture->width = native->image.width();
  picture->height = native->image.height();
  picture->native = std::move(native);
  return picture;
}

}  // namespace qmv::panel
