#include "web/connection_guard.h"

#include <sys/socket.h>

#include <QDateTime>
#include <QUrl>
#include <algorithm>

namespace qmv::panel {

namespace {

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name) {
  for (const QByteArray& line : lines) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(colon + 1).trimmed();
  }
  return {};
}

bool hasHeader(const QList<QByteArray>& lines, const QByteArray& name) {
  return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace

// --- GuardedServer --------------------------------------------------------------------------------

GuardedServer::GuardedServer(WebLimits limits, QStringList hosts, QObject* parent)
    : QTcpServer(parent), limits_(limits), hosts_(std::move(hosts)) {}

GuardedServer::~GuardedServer() {
  while (!guards_.empty()) delete guards_.back();
}

QTcpSocket* GuardedServer::nextPendingConnection() {
  while (QTcpSocket* socket = QTcpServer::nextPendingConnection()) {
    if (!makeRoom(socket->peerAddress())) {
      ++refused_;
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Its readyRead is connected before the server's: the guard sees each request's bytes first.
    guards_.push_back(new ConnectionGuard(*this, *socket));
    return socket;
  }
  return nullptr;
}

bool GuardedServer::makeRoom(const QHostAddress& peer) {
  const auto count = [&](const QHostAddress& a) {
    return std::count_if(guards_.begin(), guards_.end(),
                         [&](const ConnectionGuard* g) { return g->peer().isEqual(a); });
  };
  // The oldest connection (of `from` when given) that `may` lets give way; guards_ is oldest first.
  const auto oldest = [&](const QHostAddress* from, auto may) -> ConnectionGuard* {
    for (ConnectionGuard* g : guards_)
      if ((!from || g->peer().isEqual(*from)) && may(*g)) return g;
    return nullptr;
  };
  const auto givesWay = [](const ConnectionGuard& g) { return g.closing() || g.idle(); };
  const auto refused = [](const ConnectionGuard& g) { return g.closing(); };
  const auto idle = [](const ConnectionGuard& g) { return g.idle(); };
  const auto any = [](const ConnectionGuard&) { return true; };
  ConnectionGuard* victim = nullptr;
  if (count(peer) >= limits_.maxPerAddress) {
    // An address over its share makes room among its own, or gets none.
    if (!(victim = oldest(&peer, givesWay))) return false;
  } else if (connections() >= limits_.maxConnections) {
    if (!(victim = oldest(nullptr, refused)) && !(victim = oldest(nullptr, idle))) {
      const ConnectionGuard* most = *std::max_element(guards_.begin(), guards_.end(), [&](auto* a, auto* b) {
        return count(a->peer()) < count(b->peer());
      });
      const QHostAddress address = most->peer();
      victim = oldest(&address, any);
    }
  }
  if (victim) {
    ++refused_;
    victim->drop();
  }
  return true;
}

void GuardedServer::forget(ConnectionGuard* guard) { std::erase(guards_, guard); }

bool GuardedServer::namesThisServer(const QByteArray& host, const QTcpSocket& socket) const {
  // "name", "name:port", "[v6]:port"; the port, when given, is the one reached.
  QUrl url;
  url.setAuthority(QString::fromLatin1(host), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.port(80) != socket.localPort()) return false;
  const QString name = url.host();
  const QHostAddress reached = socket.localAddress();
  QHostAddress address;
  if (address.setAddress(name)) return address.isEqual(reached, QHostAddress::TolerantConversion);
  if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return reached.isLoopback();
  return hosts_.contains(name, Qt::CaseInsensitive);
}

// --- ConnectionGuard ------------------------------------------------------------------------------

ConnectionGuard::ConnectionGuard(GuardedServer& server, QTcpSocket& socket)
    : QObject(&socket), server_(server), socket_(socket), peer_(socket.peerAddress()), idleSince_(now()) {
  connect(&socket_, &QTcpSocket::readyRead, this, &ConnectionGuard::readyRead);
  connect(&socket_, &QTcpSocket::bytesWritten, this, &ConnectionGuard::checkUnsent);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // A request not whole in time, or a connection idle too long.
    if (state_ == State::Head || state_ == State::Body)
      refuse(408, "Request Timeout", "The request did not come whole in time.\n");
    else if (state_ != State::Upgraded)
      drop();
  });
  timer_.start(server_.limits().idleTimeoutMs);
}

ConnectionGuard::~ConnectionGuard() { server_.forget(this); }

void ConnectionGuard::drop() {
  server_.forget(this);
  state_ = State::Closing;
  timer_.stop();
  socket_.abort();
  socket_.deleteLater();
}

void ConnectionGuard::readyRead() {
  if (state_ == State::Upgraded) return;  // the WebSocket's own limits hold
  if (state_ == State::Closing) {
    socket_.readAll();  // thrown away, so that the server reads nothing more
    return;
  }
  pipelined_ = 0;
  if (!take(socket_.peek(socket_.bytesAvailable()))) socket_.readAll();
  checkUnsent();
}

bool ConnectionGuard::take(const QByteArray& data) {
  const WebLimits& limits = server_.limits();
  qsizetype at = 0;
  while (at < data.size()) {
    switch (state_) {
      case State::Between:
        // Blank lines between requests are allowed.
        if (data[at] == '\r' || data[at] == '\n') {
          ++at;
          continue;
        }
        beginRequest();
        if (++pipelined_ > limits.maxPipelined) {
          refuse(429, "Too Many Requests", "Too many requests at once.\n");
          return false;
        }
        break;
      case State::Head: {
        // The head may end in a later read than it began, its "\r\n\r\n" split between them.
        const qsizetype before = head_.size();
        head_ += data.mid(at, limits.maxHeadBytes + 4 - before);
        const qsizetype end = head_.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
        if (end < 0) {
          if (head_.size() > limits.maxHeadBytes) {
            refuse(431, "Request Header Fields Too Large", "The request's head is too large.\n");
            return false;
          }
          at = data.size();
          break;
        }
        head_.truncate(end + 4);
        at += head_.size() - before;
        if (head_.size() > limits.maxHeadBytes) {
          refuse(431, "Request Header Fields Too Large", "The request's head is too large.\n");
          return false;
        }
        if (!headDone()) return false;
        break;
      }
      case State::Body: {
        const qint64 n = std::min<qint64>(bodyLeft_, data.size() - at);
        bodyLeft_ -= n;
        at += n;
        if (bodyLeft_ == 0) endRequest();
        break;
      }
      case State::Upgraded:
      case State::Closing:
        return true;
    }
  }
  return true;
}

bool ConnectionGuard::headDone() {
  const WebLimits& limits = server_.limits();
  const QList<QByteArray> lines = head_.trimmed().split('\n');
  QList<QByteArray> headers;
  for (qsizetype i = 1; i < lines.size(); ++i) headers.push_back(lines[i].trimmed());
  head_.clear();
  if (headers.size() > limits.maxHeaders) {
    refuse(431, "Request Header Fields Too Large", "The request has too many headers.\n");
    return false;
  }
  if (!server_.namesThisServer(headerValue(headers, "Host"), socket_)) {
    refuse(421, "Misdirected Request", "This panel is not reached by that name.\n");
    return false;
  }
  if (hasHeader(headers, "Transfer-Encoding")) {
    refuse(501, "Not Implemented", "A body must come with its Content-Length.\n");
    return false;
  }
  bool sized = true;
  const QByteArray length = headerValue(headers, "Content-Length");
  const qint64 body = length.isEmpty() ? 0 : length.toLongLong(&sized);
  if (!sized || body < 0 || body > limits.maxBodyBytes) {
    refuse(413, "Content Too Large", "The request's body is too large.\n");
    return false;
  }
  if (headerValue(headers, "Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
    // A browser names the page that opens the socket: only the panel's own page may.
    const QByteArray origin = headerValue(headers, "Origin");
    if (!origin.isEmpty() &&
        origin.compare("http://" + headerValue(headers, "Host"), Qt::CaseInsensitive) != 0) {
      refuse(403, "Forbidden", "Only the panel's own page may open its picture socket.\n");
      return false;
    }
    state_ = State::Upgraded;
    timer_.stop();
    // What the system holds for a picture client is bounded too: one that does not read is found
    // still writing after a page or so, not after megabytes of changes it would see too late.
    socket_.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                            static_cast<int>(server_.limits().pictureSendBuffer));
    return true;
  }
  bodyLeft_ = body;
  if (bodyLeft_ == 0)
    endRequest();
  else
    state_ = State::Body;
  return true;
}

void ConnectionGuard::beginRequest() {
  state_ = State::Head;
  timer_.start(server_.limits().requestTimeoutMs);
}

void ConnectionGuard::endRequest() {
  state_ = State::Between;
  ++served_;
  answering_ = true;
  idleSince_ = now();
  timer_.start(server_.limits().idleTimeoutMs);
}

void ConnectionGuard::refuse(int status, const char* reason, const QByteArray& text) {
  state_ = State::Closing;
  timer_.stop();
  socket_.write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
  // A lingering close: the answer goes out, then the sending side is shut and what the client still
  // sends is read and thrown away for a second, so that the client is not reset before it reads
  // the answer. A client that reads nothing does not keep the connection open either.
  shutWhenSent();
  QTimer::singleShot(1000, &socket_, [socket = &socket_] { socket->abort(); });
}

void ConnectionGuard::shutWhenSent() {
  if (state_ == State::Closing && socket_.bytesToWrite() == 0 && socket_.socketDescriptor() >= 0)
    ::shutdown(static_cast<int>(socket_.socketDescriptor()), SHUT_WR);
}

void ConnectionGuard::checkUnsent() {
  if (state_ == State::Closing) return shutWhenSent();
  if (state_ == State::Upgraded) return;
  if (answering_ && socket_.bytesToWrite() == 0 && socket_.bytesAvailable() == 0) answering_ = false;
  if (socket_.bytesToWrite() > server_.limits().maxUnsentBytes) drop();
}

}  // namespace qmv::panel
