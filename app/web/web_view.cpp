#include "web/web_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScopeGuard>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "view/panel_widget.h"
#include "web/connection_guard.h"
#include "web/picture_message.h"
#include "web/web_page.h"

namespace qmv::panel {

namespace {

using Status = QHttpServerResponse::StatusCode;

constexpr qsizetype kMaxTokenFile = 4096;
constexpr int kExitKey = forms::Footer::kKeys;

// What every answer carries: nothing is kept by caches, nothing is guessed to be another type, and
// the page is not framed by another site (a press there would be this panel's).
QHttpServerResponse answer(const QByteArray& type, const QByteArray& body, Status status = Status::Ok) {
  QHttpServerResponse r(type, body, status);
  r.setHeader("Cache-Control", "no-store");
  r.setHeader("X-Content-Type-Options", "nosniff");
  return r;
}

QHttpServerResponse text(const QByteArray& body, Status status) {
  return answer("text/plain; charset=utf-8", body, status);
}

}  // namespace

TokenFile readTokenFile(const std::filesystem::path& file) {
  TokenFile r;
  const std::string name = "the token file " + file.string();
  // Never waits: a FIFO or a device at the name is refused below instead of read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.error = name + " cannot be read (" + std::strerror(errno) + ")";
    return r;
  }
  const auto closeFd = qScopeGuard([fd] { ::close(fd); });
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.error = name + " is not a regular file";
    return r;
  }
  // As ssh does with a private key: a secret that others may read is no secret any more.
  if (st.st_uid != ::geteuid()) {
    r.error = name + " is not owned by the panel's user";
    return r;
  }
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    r.error = name + " has permissions " + mode +
              ", which are too open: it must be readable by the panel's user only (chmod 600)";
    return r;
  }
  QByteArray content;
  char buffer[1024];
  while (content.size() <= kMaxTokenFile) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = name + " cannot be read (" + std::strerror(errno) + ")";
      return r;
    }
    if (n == 0) break;
    content.append(buffer, n);
  }
  if (content.size() > kMaxTokenFile) {
    r.error = name + " is longer than a token";
    return r;
  }
  // Editors save with a byte order mark; it is no part of the token.
  if (content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
  const qsizetype end = content.indexOf('\n');
  const QByteArray token = (end < 0 ? content : content.left(end)).trimmed();
  if (token.isEmpty()) {
    r.error = name + " holds no token";
    return r;
  }
  for (const char c : token)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      r.error = "the token in " + file.string() + " holds a control character";
      return r;
    }
  r.token = token;
  return r;
}

bool sameToken(const QByteArray& given, const QByteArray& token) {
  // Digests are of one length whatever the texts are, and every byte of them is compared.
  const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
  const QByteArray b = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
  unsigned char differ = 0;
  for (qsizetype i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0 && !token.isEmpty();
}

WebView::WebView(PanelRuntime& runtime, PanelInput& input, WebOptions options, QObject* parent)
    : QObject(parent),
      runtime_(runtime),
      input_(input),
      options_(std::move(options)),
      painter_(runtime.paths(), QtHost::kTwipsPerPixel) {
  using Method = QHttpServerRequest::Method;
  server_.route("/", Method::Get, [this] {
    QHttpServerResponse page = answer("text/html; charset=utf-8", webPageHtml(options_.operate));
    // Its script and style from here alone, and no framing by another site (a press there would be
    // this panel's); the pictures come over the socket.
    page.setHeader("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                   "connect-src 'self'; frame-ancestors 'none'");
    return page;
  });
  server_.route("/page.js", Method::Get,
                [] { return answer("text/javascript; charset=utf-8", webPageScript()); });
  server_.route("/page.css", Method::Get, [] { return answer("text/css; charset=utf-8", webPageStyle()); });
  server_.route("/frame.png", Method::Get, [this] {
    render();
    return answer("image/png", wholePng());
  });
  // The server upgrades a request to a WebSocket only where a route takes it and answers nothing;
  // whatever else asks here is told what the address is for.
  server_.route("/ws", Method::Get, [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return;
    text("This address speaks WebSocket only.\n", Status::BadRequest).write(std::move(responder));
  });
  server_.route("/press", Method::Post, [this](const QHttpServerRequest& request) { return press(request); });
  connect(&server_, &QAbstractHttpServer::newWebSocketConnection, this, &WebView::acceptSockets);
  connect(&runtime_, &PanelRuntime::changed, this, &WebView::pageChanged);
  clock_.setSingleShot(true);
  clock_.setTimerType(Qt::PreciseTimer);
  connect(&clock_, &QTimer::timeout, this, &WebView::tickClock);
}

WebView::~WebView() {
  for (auto& client : sockets_) client.socket->disconnect(this);
}

quint16 WebView::listen(std::string& error) {
  // A socket of our own, so that the reason a listen fails reaches the operator, and so that every
  // connection is guarded (connection_guard.h).
  auto* tcp = new GuardedServer(options_.limits, options_.hosts, &server_);
  if (!tcp->listen(options_.bind, options_.port)) {
    error = tcp->errorString().toStdString();
    delete tcp;
    return 0;
  }
  server_.bind(tcp);
  guarded_ = tcp;
  port_ = tcp->serverPort();
  return port_;
}

QString WebView::address() const {
  const QString host = options_.bind.protocol() == QAbstractSocket::IPv6Protocol
                           ? "[" + options_.bind.toString() + "]"
                           : options_.bind.toString();
  return QStringLiteral("http://%1:%2/").arg(host).arg(port_);
}

// A change of the element model or of the language draws the picture again, once for all the
// changes that come together, while someone watches; it is pushed only where it differs from the
// one shown.
void WebView::pageChanged() {
  const std::uint64_t generation = runtime_.control().ui.journal.generation();
  const std::string& language = runtime_.texts().language();
  const std::uint64_t trend = runtime_.trend() ? runtime_.trend()->reads() : 0;
  if (!redraw_ && generation_ == generation && language_ == language && trendReads_ == trend) return;
  // What the elements' properties do not show: the texts of a language, the dialog's rows, the
  // rows' trends.
  if (redraw_ || language_ != language || trendReads_ != trend) repaintWhole_ = true;
  trendReads_ = trend;
  generation_ = generation;
  language_ = language;
  redraw_ = false;
  dirty_ = true;
  if (renderQueued_ || sockets_.empty()) return;
  renderQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    renderQueued_ = false;
    render();
  });
}

// The header's clock turns on the second while someone watches.
void WebView::tickClock() {
  if (sockets_.empty()) return;
  render();
  // Whatever the order its socket's news came in, a client never stays on a page it was left on.
  catchUp();
  clock_.start(1000 - QTime::currentTime().msec() + 5);
}

void WebView::render() {
  dirty_ = false;
  const Elements& ui = runtime_.control().ui;
  const QSize page = painter_.pageSize(ui);
  PaintContext ctx = pageContext(runtime_, painter_);
  // Opened, the dialog starts on the page of the shift it holds.
  if (!ctx.archive.empty() && !dialogWasOpen_) archiveFirst_ = ctx.archiveFirst;
  dialogWasOpen_ = !ctx.archive.empty();
  archiveFirst_ = std::clamp(
      archiveFirst_, 0,
      std::max(0, static_cast<int>(ctx.archive.size()) - PanelPainter::archiveRowsShown(ctx.page)));
  ctx.archiveFirst = archiveFirst_;
  const QRect whole(QPoint(0, 0), page);
  QRegion area = changes_.changedArea(ui, painter_, page) + painter_.drawnArea(ui.Header, page);
  const bool resized = image_.size() != page;
  if (resized) {
    image_ = QImage(page, QImage::Format_RGB32);
    image_.fill(Qt::black);
    hits_.clear();
  }
  if (resized || repaintWhole_) area = whole;
  repaintWhole_ = false;
  area &= whole;
  if (area.isEmpty()) return;
  std::vector<QImage> before;
  if (!resized)
    for (const QRect& r : area) before.push_back(image_.copy(r));
  QPainter p(&image_);
  p.setClipRegion(area);
  painter_.paintArea(p, ui, ctx, area, hits_);
  p.end();

  std::vector<QRect> parts;
  if (resized) {
    parts.push_back(whole);
  } else {
    std::size_t i = 0;
    for (const QRect& r : area) appendDiffering(before[i++], image_, r, parts);
  }
  if (parts.empty()) return;
  png_.clear();
  whole_.clear();
  ++frames_;
  const std::uint64_t base = version_++;
  const QByteArray change = resized ? QByteArray() : changesMessage(image_, parts);
  for (QWebSocket* socket : watching()) {
    PictureClient* c = client(socket);
    if (!c) continue;
    send(*c, c->feed.changed(base, version_, !resized, c->socket->bytesToWrite() > 0), change);
  }
}

std::vector<QWebSocket*> WebView::watching() const {
  std::vector<QWebSocket*> r;
  for (const PictureClient& c : sockets_) r.push_back(c.socket.get());
  return r;
}

WebView::PictureClient* WebView::client(const QWebSocket* socket) {
  const auto it = std::find_if(sockets_.begin(), sockets_.end(),
                               [socket](const auto& c) { return c.socket.get() == socket; });
  return it == sockets_.end() ? nullptr : &*it;
}

void WebView::catchUp() {
  for (QWebSocket* socket : watching())
    if (PictureClient* c = client(socket))
      send(*c, c->feed.written(version_, socket->bytesToWrite() > 0), {});
}

const QByteArray& WebView::wholePng() {
  if (png_.isEmpty()) png_ = pngOf(image_);
  return png_;
}

const QByteArray& WebView::wholeMessage() {
  if (whole_.isEmpty()) whole_ = wholePageMessage(image_.size(), wholePng());
  return whole_;
}

qint64 WebView::unsentBytes() const {
  qint64 n = 0;
  for (const PictureClient& c : sockets_) n += c.socket->bytesToWrite();
  return n;
}

// A client still reading what it was sent misses the change and gets the whole page when it is
// done, never a queue; one that reads nothing for too long is closed.
void WebView::send(PictureClient& client, PictureFeed::Send what, const QByteArray& change) {
  QWebSocket& socket = *client.socket;
  if (what == PictureFeed::Send::Nothing) {
    if (socket.bytesToWrite() > 0 && client.stalled.elapsed() > options_.limits.unreadPictureMs)
      // Closed once the clients are gone through: its going takes it out of sockets_.
      QMetaObject::invokeMethod(&socket, &QWebSocket::abort, Qt::QueuedConnection);
    return;
  }
  socket.sendBinaryMessage(what == PictureFeed::Send::Change ? change : wholeMessage());
  client.stalled.start();
  // Handed to the system at once where it takes it, so that only a client that does not read is
  // still writing when the next change comes, not one the event loop has not yet come back to.
  socket.flush();
}

void WebView::acceptSockets() {
  while (server_.hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = server_.nextPendingWebSocketConnection();
    if (!socket) continue;
    // The connection's guard has checked its Host and its Origin.
    if (socket->requestUrl().path() != QLatin1String("/ws")) {
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
      socket.release()->deleteLater();
      continue;
    }
    // The page sends nothing: whatever comes is not read beyond a small frame.
    socket->setMaxAllowedIncomingFrameSize(1024);
    socket->setMaxAllowedIncomingMessageSize(1024);
    QWebSocket* raw = socket.get();
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
      const auto it = std::find_if(sockets_.begin(), sockets_.end(),
                                   [raw](const auto& c) { return c.socket.get() == raw; });
      if (it == sockets_.end()) return;
      it->socket.release()->deleteLater();
      sockets_.erase(it);
    });
    connect(raw, &QWebSocket::bytesWritten, this, [this, raw] {
      PictureClient* c = client(raw);
      if (!c) return;
      c->stalled.start();
      send(*c, c->feed.written(version_, raw->bytesToWrite() > 0), {});
    });
    render();
    sockets_.push_back({std::move(socket), PictureFeed(version_), {}});
    send(sockets_.back(), PictureFeed::Send::WholePage, {});
    if (!clock_.isActive()) clock_.start(1000 - QTime::currentTime().msec() + 5);
  }
}

bool WebView::authorized(const QHttpServerRequest& request) const {
  if (!options_.operate || options_.token.isEmpty()) return false;
  QByteArray given;
  for (const auto& [name, value] : request.headers())
    if (name.compare("Authorization", Qt::CaseInsensitive) == 0) given = value;
  const QByteArray scheme = "Bearer ";
  if (!given.startsWith(scheme)) return false;
  return sameToken(given.mid(scheme.size()).trimmed(), options_.token);
}

const HitArea* WebView::hitAt(QPoint pos) const {
  // The last painted area lies on top.
  for (auto element = hits_.rbegin(); element != hits_.rend(); ++element)
    for (auto it = element->rbegin(); it != element->rend(); ++it)
      if (it->rect.contains(pos)) return &*it;
  return nullptr;
}

QHttpServerResponse WebView::press(const QHttpServerRequest& request) {
  if (!authorized(request))
    return text("Operating this panel needs its token: the token given is not the panel's.\n",
                Status::Forbidden);
  // A press means what the picture shown means there.
  if (dirty_) render();
  const QUrlQuery query(request.url());
  bool xOk = false, yOk = false;
  const QPoint pos(query.queryItemValue("x").toInt(&xOk), query.queryItemValue("y").toInt(&yOk));
  if (!xOk || !yOk || !QRect(QPoint(0, 0), image_.size()).contains(pos))
    return text("A press needs x and y within the page.\n", Status::BadRequest);
  const HitArea* hit = hitAt(pos);
  if (hit && hit->action == HitArea::Action::FooterKey && hit->index == kExitKey)
    return text("The exit key is the panel's own: it is pressed on the panel only.\n", Status::Forbidden);
  QJsonObject result;
  result["pressed"] = hit != nullptr;
  if (hit) {
    const HitArea copy = *hit;
    const int rows = PanelPainter::archiveRowsShown(image_.size());
    if (input_.press(copy, archiveFirst_, rows)) redraw_ = true;
    pageChanged();
  }
  return answer("application/json", QJsonDocument(result).toJson(QJsonDocument::Compact));
}

}  // namespace qmv::panel
