// Clients that would take the panel down, against a real socket: oversized and endless heads and
// bodies, slow clients, answers never read, a thousand connections, a foreign Host (DNS rebinding),
// a foreign Origin. Each is refused or dropped, and the page is served to the next client as before.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QWebSocket>
#include <memory>
#include <string>
#include <vector>

#include "app_support.h"
#include "web/web_view.h"
#include "web_support.h"

namespace qmv::test {
namespace {

class WebLimitsTest : public ::testing::Test {
 protected:
  void start(panel::WebLimits limits = {}, QStringList hosts = {}) {
    runtime = sampleRuntime(temp);
    input = std::make_unique<panel::PanelInput>(*runtime, "");
    runtime->start();
    runtime->show();
    runtime->settle();
    panel::WebOptions options;
    options.limits = limits;
    options.hosts = std::move(hosts);
    web = std::make_unique<panel::WebView>(*runtime, *input, options);
    std::string error;
    port = web->listen(error);
    ASSERT_NE(port, 0) << error;
  }

  // A raw client: what it sends goes out as it is.
  std::unique_ptr<QTcpSocket> connectRaw() {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(runUntil([&] { return s->state() == QAbstractSocket::ConnectedState; }, 3000));
    return s;
  }
  QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port); }
  // The status of the first answer on `s` (0 for none), after sending `request`.
  int statusOf(QTcpSocket& s, const QByteArray& request, QByteArray* answer = nullptr) {
    s.write(request);
    QByteArray got;
    runUntil(
        [&] {
          got += s.readAll();
          return got.contains("\r\n") || s.state() != QAbstractSocket::ConnectedState;
        },
        3000);
    got += s.readAll();
    if (answer) *answer = got;
    return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
  }
  bool closed(QTcpSocket& s, int ms = 3000) {
    return runUntil(
        [&] {
          s.readAll();
          return s.state() == QAbstractSocket::UnconnectedState;
        },
        ms);
  }
  // The page still serves its picture to a well-behaved client.
  bool stillServes() {
    return http(QUrl(QStringLiteral("http://127.0.0.1:%1/frame.png").arg(port))).status == 200;
  }

  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelInput> input;
  std::unique_ptr<panel::WebView> web;
  quint16 port = 0;
};

TEST_F(WebLimitsTest, OversizedHeadsAndBodiesAreRefusedBeforeTheyAreKept) {
  start();
  struct Case {
    const char* name;
    QByteArray request;
    int status;
  };
  const QByteArray get = "GET /frame.png HTTP/1.1\r\nHost: " + host() + "\r\n";
  QByteArray manyHeaders = get;
  for (int i = 0; i < 50'000; ++i) manyHeaders += "X-" + QByteArray::number(i) + ": 1\r\n";
  // clang-format off
  const std::vector<Case> cases = {
      {"a 4 MB header", get + "X-Big: " + QByteArray(4 * 1024 * 1024, 'a') + "\r\n\r\n", 431},
      {"50,000 headers", manyHeaders + "\r\n", 431},
      {"a request line without end", "GET /" + QByteArray(64 * 1024, 'a'), 431},
      {"a body of 1 GB announced", "POST /press?x=1&y=1 HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 1000000000\r\n\r\n" + QByteArray(64 * 1024, 'b'), 413},
      {"a chunked body", "POST /press?x=1&y=1 HTTP/1.1\r\nHost: " + host() + "\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = connectRaw();
    EXPECT_EQ(statusOf(*s, c.request), c.status);
    EXPECT_TRUE(closed(*s));
  }
  EXPECT_TRUE(stillServes());
}

TEST_F(WebLimitsTest, AHostThatIsNotThePanelsGetsNothing) {
  start({}, {"panel-7.line"});
  const auto ask = [&](const QByteArray& hostHeader) {
    auto s = connectRaw();
    return statusOf(*s, "GET /frame.png HTTP/1.1\r\nHost: " + hostHeader + "\r\n\r\n");
  };
  const QByteArray p = QByteArray::number(port);
  EXPECT_EQ(ask("127.0.0.1:" + p), 200);
  EXPECT_EQ(ask("localhost:" + p), 200);
  EXPECT_EQ(ask("PANEL-7.line:" + p), 200);
  // A name of an attacker's that resolves to the panel, another port, none at all.
  EXPECT_EQ(ask("rebind.example:" + p), 421);
  EXPECT_EQ(ask("127.0.0.1:" + QByteArray::number(port + 1)), 421);
  EXPECT_EQ(ask("127.0.0.2:" + p), 421);
  EXPECT_EQ(ask(""), 421);
  EXPECT_EQ(ask("user@127.0.0.1:" + p), 421);

  // Its page's socket gets no picture either, whatever Origin it names.
  QWebSocket socket(QStringLiteral("http://rebind.example:%1").arg(port));
  std::vector<QByteArray> frames;
  QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                   [&](const QByteArray& m) { frames.push_back(m); });
  QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
  request.setRawHeader("Host", "rebind.example:" + p);
  socket.open(request);
  runUntil([&] { return !frames.empty(); }, 1500);
  EXPECT_TRUE(frames.empty());
}

TEST_F(WebLimitsTest, APictureSocketOfAnotherOriginIsRefused) {
  start();
  for (const QString& origin :
       {QStringLiteral("http://elsewhere.example"), QStringLiteral("http://127.0.0.1:%1.evil").arg(port),
        QStringLiteral("https://127.0.0.1:%1").arg(port)}) {
    SCOPED_TRACE(origin.toStdString());
    QWebSocket socket(origin);
    int frames = 0;
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [&] { ++frames; });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    runUntil([&] { return frames > 0; }, 1000);
    EXPECT_EQ(frames, 0);
  }
  QWebSocket own(QStringLiteral("http://127.0.0.1:%1").arg(port));
  int frames = 0;
  QObject::connect(&own, &QWebSocket::binaryMessageReceived, [&] { ++frames; });
  own.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
  EXPECT_TRUE(runUntil([&] { return frames == 1; }, 3000));
}

TEST_F(WebLimitsTest, ASlowClientIsClosedWhenItsRequestIsNotWholeInTime) {
  panel::WebLimits limits;
  limits.requestTimeoutMs = 300;
  start(limits);
  auto s = connectRaw();
  s->write("GET /frame.png HT");
  // A byte now and then does not keep it open.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 600 && s->state() == QAbstractSocket::ConnectedState) {
    s->write("T");
    runUntil([] { return false; }, 100);
  }
  EXPECT_TRUE(closed(*s, 1000));
  EXPECT_TRUE(stillServes());
}

TEST_F(WebLimitsTest, AnswersNeverReadDoNotPileUp) {
  start();
  auto s = connectRaw();
  // 171 KB of pipelined requests for the picture, none of the answers read.
  const QByteArray one = "GET /frame.png HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  QByteArray many;
  while (many.size() < 171 * 1024) many += one;
  s->write(many);
  EXPECT_TRUE(runUntil([&] { return s->state() == QAbstractSocket::UnconnectedState; }, 3000))
      << "the connection was not closed";
  EXPECT_TRUE(stillServes());
}

// A raw connection from `source`, a loopback address of its own (another client on the network);
// with `wait`, connected.
std::unique_ptr<QTcpSocket> connectFrom(const char* source, quint16 port, bool wait = true) {
  auto s = std::make_unique<QTcpSocket>();
  s->bind(QHostAddress(QString::fromLatin1(source)));
  s->connectToHost(QHostAddress::LocalHost, port);
  if (wait) {
    EXPECT_TRUE(runUntil([&] { return s->state() == QAbstractSocket::ConnectedState; }, 3000));
  }
  return s;
}

TEST_F(WebLimitsTest, AThousandConnectionsKeepToTheCapAndAnotherClientStillGetsIn) {
  panel::WebLimits limits;
  limits.maxConnections = 20;
  limits.maxPerAddress = 10;
  start(limits);
  // A thousand connections that send nothing, from one address and then from twenty.
  std::vector<std::unique_ptr<QTcpSocket>> sockets;
  for (int i = 0; i < 1000; ++i) {
    const std::string source = "127.0.1." + std::to_string(i < 500 ? 1 : 2 + i % 20);
    sockets.push_back(connectFrom(source.c_str(), port, false));
    if (i % 50 == 0) runUntil([] { return false; }, 10);
  }
  runUntil([] { return false; }, 500);
  const auto open = [&] {
    return std::count_if(sockets.begin(), sockets.end(),
                         [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  };
  EXPECT_LE(open(), 20);
  EXPECT_LE(web->connections(), 20);
  // A client of another address is served all the same.
  auto other = connectFrom("127.0.2.1", port);
  EXPECT_EQ(statusOf(*other, "GET /frame.png HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"), 200);
}

TEST_F(WebLimitsTest, TheOldestIdleConnectionGivesWayFirst) {
  panel::WebLimits limits;
  limits.maxConnections = 4;
  start(limits);
  // Four clients kept alive after a request each, the first one the oldest idle.
  std::vector<std::unique_ptr<QTcpSocket>> kept;
  for (int i = 0; i < 4; ++i) {
    kept.push_back(connectFrom(("127.0.3." + std::to_string(i + 1)).c_str(), port));
    ASSERT_EQ(statusOf(*kept.back(), "GET /page.css HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"), 200);
  }
  auto fifth = connectFrom("127.0.3.9", port);
  EXPECT_EQ(statusOf(*fifth, "GET /page.css HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"), 200);
  EXPECT_TRUE(closed(*kept[0], 1000)) << "the oldest idle connection stayed";
  for (int i = 1; i < 4; ++i) EXPECT_EQ(kept[i]->state(), QAbstractSocket::ConnectedState) << i;
}

TEST_F(WebLimitsTest, APictureClientThatReadsNothingGetsTheNewestPictureOnly) {
  start();
  // A WebSocket handshake by hand, and then nothing read, ever.
  auto s = connectRaw();
  s->write("GET /ws HTTP/1.1\r\nHost: " + host() +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n\r\n");
  ASSERT_TRUE(runUntil([&] { return web->clients() == 1; }, 3000));
  s->setReadBufferSize(1);
  // Every change a picture that differs, far more than the socket's buffers hold.
  for (int round = 0; round < 40; ++round) {
    input->pressKey(runtime->control().ui.SchichtTaste(round % 2 ? 1 : 2));
    runtime->settle();
    runUntil([] { return false; }, 20);
  }
  const qint64 frame = http(QUrl(QStringLiteral("http://127.0.0.1:%1/frame.png").arg(port))).body.size();
  EXPECT_LE(web->unsentBytes(), 2 * frame + 1024);
}

TEST_F(WebLimitsTest, APictureClientThatReadsNothingForTooLongIsClosed) {
  panel::WebLimits limits;
  limits.unreadPictureMs = 1000;
  start(limits);
  QWebSocket reader;
  int pictures = 0;
  QObject::connect(&reader, &QWebSocket::binaryMessageReceived, [&](const QByteArray&) { ++pictures; });
  reader.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
  const std::unique_ptr<QTcpSocket> stalled = connectNonReader(port);
  ASSERT_TRUE(stalled);
  ASSERT_TRUE(runUntil([&] { return web->clients() == 2; }, 3000));
  // Changes of language redraw every text: the one that reads nothing soon has a message waiting.
  const std::vector<std::string> languages = runtime->texts().languages();
  ASSERT_GE(languages.size(), 2u);
  QElapsedTimer t;
  t.start();
  for (int round = 0; web->clients() == 2 && t.elapsed() < 20'000; ++round) {
    input->chooseLanguage(languages[round % 2]);
    runtime->settle();
    runUntil([] { return false; }, 50);
  }
  EXPECT_EQ(web->clients(), 1) << "the client that reads nothing stayed";
  // What it has is read now, and then it finds its connection closed.
  stalled->setReadBufferSize(0);
  EXPECT_TRUE(closed(*stalled));
  EXPECT_GE(t.elapsed(), 1000) << "closed before its time";
  // The client that reads is served on.
  EXPECT_EQ(reader.state(), QAbstractSocket::ConnectedState);
  const int before = pictures;
  input->chooseLanguage(languages[0] == runtime->texts().language() ? languages[1] : languages[0]);
  EXPECT_TRUE(runUntil([&] { return pictures > before; }, 3000));
}

}  // namespace
}  // namespace qmv::test
