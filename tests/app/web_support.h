#pragma once
// Shared pieces of the web view's tests: the event loop run until something happened, plain HTTP
// requests answered while it runs, and the web view's picture messages read as its page does.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qmv::test {

// Lets Qt's event loop run until `done` or `ms` have passed.
inline bool runUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

struct HttpAnswer {
  int status = 0;  // 0: no answer
  QByteArray body;
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  QHash<QByteArray, QByteArray> headers;  // by lower-case name
};

// A GET (or, with `post`, a POST) of `url` with the extra `headers`, answered within five seconds.
inline HttpAnswer http(const QUrl& url, bool post = false,
                       const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
  static QNetworkAccessManager* manager = new QNetworkAccessManager;
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  QNetworkReply* reply = post ? manager->post(request, QByteArray()) : manager->get(request);
  runUntil([&] { return reply->isFinished(); }, 5000);
  HttpAnswer a;
  a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  a.body = reply->readAll();
  for (const auto& [name, value] : reply->rawHeaderPairs()) a.headers.insert(name.toLower(), value);
  reply->deleteLater();
  return a;
}

// A picture client on 127.0.0.1:`port` that reads nothing: its receive buffer cannot take a whole
// page at once (set before the connection), and Qt takes no more than a byte of it until the test
// sets another read buffer size. Null when the connection failed.
inline std::unique_ptr<QTcpSocket> connectNonReader(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return nullptr;
  const int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto raw = std::make_unique<QTcpSocket>();
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      !raw->setSocketDescriptor(fd)) {
    ::close(fd);
    return nullptr;
  }
  raw->setReadBufferSize(1);
  raw->write(
      "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
      "Sec-WebSocket-Version: 13\r\n\r\n");
  return raw;
}

// A picture message of the web view (web_view.h), read strictly: nullopt for one that is not
// whole, holds more than it says, or a rectangle that is not on the page or not in its picture.
struct PictureMessage {
  QSize page;
  bool whole = false;
  std::vector<QRect> rects;
  std::vector<QImage> images;  // of each rectangle
};
inline std::optional<PictureMessage> readPictureMessage(const QByteArray& m) {
  const auto* d = reinterpret_cast<const uchar*>(m.constData());
  const auto u16 = [&](qsizetype at) { return static_cast<int>(qFromBigEndian<quint16>(d + at)); };
  if (m.size() < 8 || d[4] > 1 || d[5] != 0) return std::nullopt;
  PictureMessage r;
  r.page = QSize(u16(0), u16(2));
  r.whole = d[4] == 1;
  qsizetype at = 8;
  for (int pictures = u16(6); pictures > 0; --pictures) {
    if (m.size() < at + 2) return std::nullopt;
    const int count = u16(at);
    at += 2;
    if (m.size() < at + 12 * count + 4) return std::nullopt;
    std::vector<QRect> sources;
    for (int i = 0; i < count; ++i, at += 12) {
      r.rects.emplace_back(u16(at), u16(at + 2), u16(at + 4), u16(at + 6));
      sources.emplace_back(QPoint(u16(at + 8), u16(at + 10)), r.rects.back().size());
    }
    const qsizetype n = qFromBigEndian<quint32>(d + at);
    if (m.size() < at + 4 + n) return std::nullopt;
    const QImage picture = QImage::fromData(m.mid(at + 4, n), "PNG").convertToFormat(QImage::Format_RGB32);
    at += 4 + n;
    for (const QRect& source : sources) {
      const QRect& rect = r.rects[r.images.size()];
      if (!QRect(QPoint(0, 0), r.page).contains(rect) || !picture.rect().contains(source))
        return std::nullopt;
      r.images.push_back(picture.copy(source));
    }
  }
  if (at != m.size()) return std::nullopt;
  return r;
}

// Composes picture message `m` onto `picture` as the page does; false when it cannot be read or
// holds changes for a picture of another size.
inline bool composePicture(QImage& picture, const QByteArray& m) {
  const std::optional<PictureMessage> message = readPictureMessage(m);
  if (!message) return false;
  if (message->whole) {
    picture = QImage(message->page, QImage::Format_RGB32);
    picture.fill(Qt::black);
  } else if (picture.size() != message->page) {
    return false;
  }
  for (std::size_t i = 0; i < message->rects.size(); ++i)
    for (int y = 0; y < message->rects[i].height(); ++y)
      std::memcpy(picture.scanLine(message->rects[i].top() + y) + message->rects[i].left() * 4,
                  message->images[i].constScanLine(y),
                  static_cast<std::size_t>(message->rects[i].width()) * 4);
  return true;
}

}  // namespace qmv::test
