#pragma once
// The panel's page in a browser (qmv-panel --web-port): Qt HTTP Server serves a page that shows
// the panel's picture on a canvas, and pushes over a WebSocket what changed on it whenever the
// page changed (the element journal's generation or the language moved on, or the header's clock
// turned, once a second); nothing while nothing changes, and the page never asks.
//
//   GET  /            the page (page.js, page.css beside it)
//   GET  /frame.png   the picture as it is now
//   GET  /ws          WebSocket: the whole picture at once, then what changed (binary messages)
//   POST /press?x=X&y=Y   a press at page pixel (X, Y), as a finger's on the panel
//
// A picture message (binary, integers big-endian):
//
//   u16 width, u16 height   the page's size in pixels
//   u8  kind                1: the whole page (the canvas takes the page's size first, and one
//                           rectangle covers it), 0: changes onto the picture shown
//   u8  0
//   u16 pictures            pictures that follow, each:
//     u16 count               rectangles drawn from it, each:
//       u16 x, u16 y, u16 w, u16 h   where it lies on the page
//       u16 sx, u16 sy               where its w x h pixels lie in the picture
//     u32 n, n bytes          the picture: a PNG of the rectangles' pixels side by side
//
// A change comes in one message: its pictures are drawn together, once all are decoded.
//
// A change is drawn once where the elements changed (page_changes.h) and the clock's area, and
// only the rectangles whose pixels differ from the picture before are encoded, once for every
// client. A client gets the whole page when it connects, after the page's size changed, and when
// it did not read the last change in time: a client still reading gets the whole page as it is
// once it has read what it has, never a queue, and is closed when it reads nothing for too long.
// A change goes only to a client that holds the page it was drawn onto (picture_feed.h).
//
// Viewing is open to whoever reaches the address (127.0.0.1 unless another is bound). Operating
// needs --web-operate and the token of a file, sent as "Authorization: Bearer TOKEN"; without it,
// or with another, a press is refused with 403. The token is compared in constant time (digests of
// equal length) and never written anywhere. The footer's exit key ends the panel on the line and
// is left to the panel's own operator. Every connection is guarded (connection_guard.h): what a
// client may send, how long it may take, how much it may leave unread, which Host it must name
// and which page may open the picture socket.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <QWebSocket>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/panel_runtime.h"
#include "input/panel_input.h"
#include "view/page_changes.h"
#include "view/panel_painter.h"
#include "web/connection_guard.h"
#include "web/picture_feed.h"

namespace qmv::panel {

struct WebOptions {
  QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
  quint16 port = 0;  // 0: any free port
  bool operate = false;
  QByteArray token;   // needed to operate; empty: nobody may
  QStringList hosts;  // names a request's Host may give besides the address reached
  WebLimits limits;
};

// The token in `file`: its first line without a byte order mark and the blanks around it. An error
// text (never holding the token) for a file that cannot be read, is no regular file (a FIFO is
// refused, never waited on), is not the panel user's own or may be read by others, is empty or
// holds a control character.
struct TokenFile {
  QByteArray token;
  std::string error;
};
TokenFile readTokenFile(const std::filesystem::path& file);

// Whether `given` is `token`, in a time that tells nothing of either; never for an empty token.
bool sameToken(const QByteArray& given, const QByteArray& token);

class WebView : public QObject {
  Q_OBJECT

 public:
  WebView(PanelRuntime& runtime, PanelInput& input, WebOptions options, QObject* parent = nullptr);
  ~WebView() override;

  // Starts listening; the port, or 0 with `error` telling why not.
  quint16 listen(std::string& error);
  // The page's address, for the operator.
  QString address() const;
  // Changes pushed so far (whole pages to a client alone not counted), to every client together
  // counted once.
  std::uint64_t framesPushed() const { return frames_; }
  int clients() const { return static_cast<int>(sockets_.size()); }
  // Connections open now, picture sockets among them.
  int connections() const { return guarded_ ? guarded_->connections() : 0; }
  // What the picture clients have not read yet, all together.
  qint64 unsentBytes() const;

 private:
  void pageChanged();
  // Draws what changed and the clock's area, and pushes the rectangles that differ.
  void render();
  void tickClock();
  void acceptSockets();
  QHttpServerResponse press(const QHttpServerRequest& request);
  bool authorized(const QHttpServerRequest& request) const;
  struct PictureClient {
    std::unique_ptr<QWebSocket> socket;
    PictureFeed feed;
    QElapsedTimer stalled;  // since its socket last wrote a byte, or took a message at once
  };
  PictureClient* client(const QWebSocket* socket);
  // The clients' sockets as they are now: sending may close one, and its going changes sockets_.
  std::vector<QWebSocket*> watching() const;
  // Sends `client` what its feed says: `change` (of the version before to this one), the whole page
  // or nothing; one that reads nothing for too long is closed.
  void send(PictureClient& client, PictureFeed::Send what, const QByteArray& change);
  // Every client that has written all it was sent but holds another version: the whole page.
  void catchUp();
  // The picture as it is now: a PNG, and a picture message of the whole page; made when asked.
  const QByteArray& wholePng();
  const QByteArray& wholeMessage();
  const HitArea* hitAt(QPoint pos) const;

  PanelRuntime& runtime_;
  PanelInput& input_;
  WebOptions options_;
  QHttpServer server_;
  quint16 port_ = 0;
  GuardedServer* guarded_ = nullptr;  // the server's, once listening
  std::vector<PictureClient> sockets_;
  PanelPainter painter_;
  PageChanges changes_;
  ElementHits hits_;  // of the picture as drawn: what a press there means
  QImage image_;
  QByteArray png_;
  QByteArray whole_;
  std::uint64_t frames_ = 0;
  std::uint64_t version_ = 0;  // of image_: one more with every change drawn
  std::optional<std::uint64_t> generation_;
  std::uint64_t trendReads_ = 0;  // the trend the picture shows, by its reads of the earlier shifts
  std::string language_;
  bool dirty_ = true;         // the page changed since the picture was drawn
  bool repaintWhole_ = true;  // for what the elements do not show: the language, the dialog's rows
  bool renderQueued_ = false;
  bool redraw_ = false;
  int archiveFirst_ = 0;
  bool dialogWasOpen_ = false;
  QTimer clock_;
};

}  // namespace qmv::panel
