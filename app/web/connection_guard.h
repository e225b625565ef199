#pragma once
// What a client of the web view may cost the panel, whatever it sends or fails to read. The web
// view's listening socket hands each connection to the HTTP server through GuardedServer, which
// first puts a guard on it that reads every request's head before the server does:
//
//   request line and headers  at most maxHeadBytes and maxHeaders, else 431
//   a body                    at most maxBodyBytes (a press needs none), by Content-Length only:
//                             a chunked body is refused (501), a larger one too (413)
//   Host                      names the address the client reached (an IP address), localhost on
//                             the loopback, or a name the panel was given; else 421, so that a page
//                             of a foreign name that resolves to the panel (DNS rebinding) gets
//                             nothing
//   Origin of a WebSocket     the panel's own origin (http:// and the Host), else 403
//   a request                 whole within requestTimeoutMs of its first byte; a connection without
//                             a request open is closed after idleTimeoutMs
//   answers not read          at most maxUnsentBytes waiting, and at most maxPipelined requests in
//                             one read, else the connection is closed
//   pictures not read         the system holds at most pictureSendBuffer for a picture socket;
//                             one that takes none of what waits for unreadPictureMs is closed (by
//                             the web view)
//   connections               at most maxPerAddress from one address: beyond, its oldest refused
//                             or idle one gives way, or the new one is refused; at most
//                             maxConnections in all: the oldest refused one gives way, else the
//                             oldest idle one (kept alive between requests), else the oldest of
//                             the address that holds the most, so a client of another address
//                             always gets in
//
// A refused request is answered with its status and the connection closed; what the client sends
// after is thrown away unread.

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>

namespace qmv::panel {

struct WebLimits {
  qsizetype maxHeadBytes = 8 * 1024;
  int maxHeaders = 64;
  qsizetype maxBodyBytes = 1024;
  int requestTimeoutMs = 10'000;
  int idleTimeoutMs = 120'000;
  qint64 maxUnsentBytes = 2 * 1024 * 1024;
  qint64 unreadPictureMs = 30'000;
  qsizetype pictureSendBuffer = 256 * 1024;
  int maxPipelined = 4;
  int maxConnections = 64;
  int maxPerAddress = 16;
};

class ConnectionGuard;

class GuardedServer : public QTcpServer {
  Q_OBJECT

 public:
  // `hosts`: names besides the address reached that a request's Host may give.
  GuardedServer(WebLimits limits, QStringList hosts, QObject* parent = nullptr);
  // The guards go while the server is whole; their sockets after, with the server's children.
  ~GuardedServer() override;

  // Each connection with its guard on, the caps kept.
  QTcpSocket* nextPendingConnection() override;
  const WebLimits& limits() const { return limits_; }
  // Whether `host` (a Host header) names this server as the connection `socket` reached it.
  bool namesThisServer(const QByteArray& host, const QTcpSocket& socket) const;
  // Connections open now, and those refused or dropped so far.
  int connections() const { return static_cast<int>(guards_.size()); }
  std::uint64_t refused() const { return refused_; }

 private:
  friend class ConnectionGuard;
  // Makes room for a connection from `peer`; false when there is none to make.
  bool makeRoom(const QHostAddress& peer);
  void forget(ConnectionGuard* guard);

  WebLimits limits_;
  QStringList hosts_;
  std::vector<ConnectionGuard*> guards_;  // oldest first
  std::uint64_t refused_ = 0;
};

class ConnectionGuard : public QObject {
  Q_OBJECT

 public:
  ConnectionGuard(GuardedServer& server, QTcpSocket& socket);
  ~ConnectionGuard() override;

  // Between two requests of a kept-alive connection, its answers sent: what may give way for a new
  // one. A connection that has not yet had its first request, or waits for its answer, is not.
  bool idle() const { return state_ == State::Between && served_ > 0 && !answering_; }
  // Refused, its answer on the way out: it gives way first.
  bool closing() const { return state_ == State::Closing; }
  qint64 idleSince() const { return idleSince_; }
  QHostAddress peer() const { return peer_; }
  // Closes the connection at once (the server needs its place).
  void drop();

 private:
  enum class State { Between, Head, Body, Upgraded, Closing };

  void readyRead();
  // Takes `data`, the bytes the server is about to read; false when the connection is refused.
  bool take(const QByteArray& data);
  bool headDone();
  void refuse(int status, const char* reason, const QByteArray& text);
  void checkUnsent();
  void shutWhenSent();
  void beginRequest();
  void endRequest();

  GuardedServer& server_;
  QTcpSocket& socket_;
  QHostAddress peer_;
  State state_ = State::Between;
  QByteArray head_;
  qint64 bodyLeft_ = 0;
  int pipelined_ = 0;       // requests begun in the read at hand
  int served_ = 0;          // requests whole so far
  bool answering_ = false;  // the last request's answer is not yet sent
  qint64 idleSince_ = 0;
  QTimer timer_;
};

}  // namespace qmv::panel
