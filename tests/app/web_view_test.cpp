// The web view serves the panel's page and pictures, pushes what changed on the picture only when
// the page changed (and the clock's second, once a second), and takes a press only with the token.

#include "web/web_view.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtEndian>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_support.h"
#include "support/trend_plant.h"
#include "view/panel_widget.h"
#include "web_support.h"

namespace qmv::test {
namespace {

const QByteArray kToken = "a-token-of-this-panel-7f3e9";

class WebViewTest : public ::testing::Test {
 protected:
  void start(bool operate, QByteArray token = kToken, panel::WebLimits limits = {}) {
    runtime = sampleRuntime(temp);
    input = std::make_unique<panel::PanelInput>(*runtime, "");
    runtime->start();
    runtime->show();
    runtime->settle();
    panel::WebOptions options;
    options.operate = operate;
    options.token = std::move(token);
    options.limits = limits;
    web = std::make_unique<panel::WebView>(*runtime, *input, options);
    std::string error;
    ASSERT_NE(web->listen(error), 0) << error;
    base = QUrl(web->address());
  }
  QUrl at(const QString& path) const { return base.resolved(QUrl(path)); }

  // A client of the picture socket that keeps every binary message it gets.
  struct Client {
    explicit Client(const QString& origin = {}) : socket(origin) {
      QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                       [this](const QByteArray& m) { frames.push_back(m); });
    }
    QWebSocket socket;
    std::vector<QByteArray> frames;
  };
  std::unique_ptr<Client> connectClient(const QString& origin = {}) {
    auto client = std::make_unique<Client>(origin);
    QUrl ws = at("/ws");
    ws.setScheme("ws");
    client->socket.open(ws);
    return client;
  }

  // A press at the middle of `key`, with the Authorization header `authorization` (none if empty).
  HttpAnswer pressAt(const forms::Element& key, const QByteArray& authorization) {
    const QPoint centre = painter().pixels(key).center();
    QUrl url = at(QStringLiteral("/press?x=%1&y=%2").arg(centre.x()).arg(centre.y()));
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!authorization.isEmpty()) headers.append({"Authorization", authorization});
    return http(url, true, headers);
  }
  // Of this test's runtime: a painter keeps its project's paths.
  panel::PanelPainter& painter() {
    if (!painter_)
      painter_ = std::make_unique<panel::PanelPainter>(runtime->paths(), panel::QtHost::kTwipsPerPixel);
    return *painter_;
  }
  Elements& ui() { return runtime->control().ui; }
  std::vector<panel::HitArea> hitAreas() {
    QImage image(painter().pageSize(ui()), QImage::Format_RGB32);
    QPainter p(&image);
    std::vector<panel::HitArea> hits;
    painter().paint(p, ui(), panel::pageContext(*runtime, painter()), &hits);
    return hits;
  }

  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelInput> input;
  std::unique_ptr<panel::WebView> web;
  std::unique_ptr<panel::PanelPainter> painter_;
  QUrl base;
};

TEST_F(WebViewTest, ServesThePageAndThePicture) {
  start(false);
  EXPECT_EQ(base.host(), "127.0.0.1");
  const HttpAnswer page = http(at("/"));
  ASSERT_EQ(page.status, 200);
  EXPECT_TRUE(page.header("Content-Type").startsWith("text/html"));
  EXPECT_TRUE(page.body.contains("data-operate=\"0\""));
  EXPECT_TRUE(page.header("Content-Security-Policy").contains("script-src 'self'"));
  EXPECT_EQ(http(at("/page.js")).status, 200);
  EXPECT_EQ(http(at("/page.css")).status, 200);
  EXPECT_EQ(http(at("/etc/passwd")).status, 404);
  EXPECT_EQ(http(at("/ws")).status, 400);

  const HttpAnswer frame = http(at("/frame.png"));
  ASSERT_EQ(frame.status, 200);
  EXPECT_EQ(frame.header("Content-Type"), "image/png");
  QImage image = QImage::fromData(frame.body, "PNG");
  EXPECT_EQ(image.size(), QSize(1280, 1024));
  // What the panel would render headless, but for the header's clock.
  QImage rendered = panel::renderPage(*runtime, painter());
  const QRect header = painter().pixels(ui().Header);
  for (QImage* i : {&rendered, &image}) {
    QPainter p(i);
    p.fillRect(header, Qt::black);
  }
  EXPECT_TRUE(rendered.convertToFormat(QImage::Format_RGB32) == image.convertToFormat(QImage::Format_RGB32));
}

TEST_F(WebViewTest, PushesTheWholePageFirstAndThenWhatChanged) {
  start(false);
  auto client = connectClient();
  ASSERT_TRUE(runUntil([&] { return client->frames.size() == 1; }, 3000)) << "the picture at once";
  const std::optional<PictureMessage> first = readPictureMessage(client->frames.front());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->whole);
  EXPECT_EQ(first->page, QSize(1280, 1024));
  ASSERT_EQ(first->rects.size(), 1u);
  EXPECT_EQ(first->rects[0], QRect(0, 0, 1280, 1024));

  // Nothing changes: the clock's area alone, once a second, and nothing else.
  runUntil([] { return false; }, 2600);
  const QRect header = painter().pixels(ui().Header);
  EXPECT_GE(client->frames.size(), 3u) << "the clock stands still";
  EXPECT_LE(client->frames.size(), 4u);
  for (std::size_t i = 1; i < client->frames.size(); ++i) {
    const std::optional<PictureMessage> tick = readPictureMessage(client->frames[i]);
    ASSERT_TRUE(tick) << i;
    EXPECT_FALSE(tick->whole);
    for (const QRect& r : tick->rects) EXPECT_TRUE(header.contains(r)) << i;
    EXPECT_LT(client->frames[i].size(), 4096) << i;
  }

  // The pictures composed as the page does are the page, before a change and after it.
  const auto composedIsThePage = [&] {
    // The clock may turn between the two: it is asked again.
    for (int attempt = 0; attempt < 6; ++attempt) {
      const QImage page =
          QImage::fromData(http(at("/frame.png")).body, "PNG").convertToFormat(QImage::Format_RGB32);
      runUntil([] { return false; }, 100);
      QImage composed;
      for (const QByteArray& m : client->frames)
        if (!composePicture(composed, m)) return false;
      if (composed == page) return true;
    }
    return false;
  };
  EXPECT_TRUE(composedIsThePage());
  const std::size_t before = client->frames.size();
  ASSERT_TRUE(input->pressKey(ui().SchichtTaste(2)));
  ASSERT_TRUE(runUntil([&] { return client->frames.size() > before; }, 3000)) << "a picture after the change";
  runtime->settle();
  runUntil([] { return false; }, 300);
  const std::optional<PictureMessage> change = readPictureMessage(client->frames[before]);
  ASSERT_TRUE(change);
  EXPECT_FALSE(change->whole);
  EXPECT_LT(client->frames[before].size(), client->frames.front().size()) << "more than what changed";
  EXPECT_TRUE(composedIsThePage());

  // Another language changes texts that no element's properties hold.
  const std::vector<std::string>& languages = runtime->texts().languages();
  ASSERT_GE(languages.size(), 2u);
  const std::size_t spoken = client->frames.size();
  input->chooseLanguage(languages[languages[0] == runtime->texts().language() ? 1 : 0]);
  ASSERT_TRUE(runUntil([&] { return client->frames.size() > spoken; }, 3000)) << "nothing after the language";
  runtime->settle();
  EXPECT_TRUE(composedIsThePage());
}

// A client that does not read what it was sent misses the changes that come meanwhile, and gets the
// page as it is then, whole, once it has read what it has: never a queue of changes.
TEST_F(WebViewTest, AClientThatFellBehindGetsTheWholePageWhenItCatchesUp) {
  // Not closed for reading nothing while the changes come, however slow this machine draws them.
  panel::WebLimits limits;
  limits.unreadPictureMs = 600'000;
  start(false, kToken, limits);
  const std::unique_ptr<QTcpSocket> client = connectNonReader(static_cast<quint16>(base.port()));
  ASSERT_TRUE(client);
  QTcpSocket& raw = *client;
  ASSERT_TRUE(runUntil([&] { return web->clients() == 1; }, 3000));
  // Far more than the sockets' buffers hold: every change redraws the table.
  const std::uint64_t pushed = web->framesPushed();
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds; ++round) {
    input->pressKey(ui().SchichtTaste(round % 2 ? 1 : 2));
    runtime->settle();
    runUntil([] { return false; }, 20);
  }
  // Changes that come together are drawn once: on a busy machine fewer than the presses.
  const std::uint64_t changes = web->framesPushed() - pushed;
  ASSERT_GE(changes, static_cast<std::uint64_t>(kRounds / 2));
  const qint64 whole = http(at("/frame.png")).body.size();
  // One message on its way at most (a whole page of an earlier picture may be a little larger).
  EXPECT_LE(web->unsentBytes(), 2 * whole) << "the changes were queued";

  // Now it reads: fewer messages than changes, and a whole page after the first one.
  raw.setReadBufferSize(0);
  QByteArray stream;
  std::vector<QByteArray> messages;
  QByteArray message;
  const auto take = [&] {
    stream += raw.readAll();
    const qsizetype head = stream.indexOf("\r\n\r\n");
    if (head >= 0 && stream.startsWith("HTTP/1.1 101"))
      stream.remove(0, head + 4);
    else if (stream.startsWith("HTTP/"))
      return;
    // Frames from the server are not masked: FIN and opcode, a length of 7, 16 or 64 bits.
    while (stream.size() >= 2) {
      const auto* d = reinterpret_cast<const uchar*>(stream.constData());
      qsizetype at = 2;
      quint64 n = d[1] & 0x7f;
      if (n == 126) {
        if (stream.size() < 4) return;
        n = qFromBigEndian<quint16>(d + 2);
        at = 4;
      } else if (n == 127) {
        if (stream.size() < 10) return;
        n = qFromBigEndian<quint64>(d + 2);
        at = 10;
      }
      if (static_cast<quint64>(stream.size() - at) < n) return;
      message += stream.mid(at, static_cast<qsizetype>(n));
      if (d[0] & 0x80) messages.push_back(std::exchange(message, {}));
      stream.remove(0, at + static_cast<qsizetype>(n));
    }
  };
  // Until a whole page came after the first one, and then a little longer.
  const auto caughtUp = [&] {
    take();
    for (std::size_t i = 1; i < messages.size(); ++i)
      if (messages[i].size() > 4 && messages[i][4] == '\1') return true;
    return false;
  };
  EXPECT_TRUE(runUntil(caughtUp, 30000)) << "no whole page after it caught up";
  const auto readFor = [&](int ms) {
    runUntil(
        [&] {
          take();
          return false;
        },
        ms);
  };
  readFor(300);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_LT(messages.size(), changes) << "a queue of changes";
  // What it composes is the page, but for the clock; a change still on its way is waited for.
  bool same = false;
  for (int attempt = 0; attempt < 5 && !same; ++attempt) {
    QImage page = QImage::fromData(http(at("/frame.png")).body, "PNG").convertToFormat(QImage::Format_RGB32);
    readFor(300);
    QImage composed;
    for (std::size_t i = 0; i < messages.size(); ++i) ASSERT_TRUE(composePicture(composed, messages[i])) << i;
    for (QImage* i : {&composed, &page}) QPainter(i).fillRect(painter().pixels(ui().Header), Qt::black);
    same = composed == page;
  }
  EXPECT_TRUE(same);
}

// The rows' trends are no element's properties: an earlier shift read anew redraws them, and the
// browser gets them as the panel draws them.
TEST(WebViewTrend, AnEarlierShiftReadAnewReachesTheBrowser) {
  TempDir temp;
  makeTrendPlant(sampleProject(), temp.path() / "plant", true);
  ensureApplication();
  RuntimeConfig config;
  config.project = temp.path() / "plant";
  panel::PanelRuntime runtime(config, true);
  panel::PanelInput input(runtime, "");
  runtime.start();
  runtime.show();
  runtime.settle();
  panel::WebView web(runtime, input, {});
  std::string error;
  ASSERT_NE(web.listen(error), 0) << error;
  QWebSocket socket;
  std::vector<QByteArray> frames;
  QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                   [&](const QByteArray& m) { frames.push_back(m); });
  QUrl ws(web.address() + "ws");
  ws.setScheme("ws");
  socket.open(ws);
  ASSERT_TRUE(runUntil([&] { return frames.size() == 1; }, 3000));

  const std::uint64_t reads = runtime.trend()->reads();
  std::string text = temp.read("plant/Data/QMV_M1_2d.csv");
  const std::size_t row = text.find("\n,3,") + 1;
  const std::size_t count = text.find(',', row + 3) + 1;
  text.replace(count, text.find(',', count) - count, "12");
  temp.write("plant/Data/QMV_M1_2d.csv", text);
  ASSERT_TRUE(runtime.waitFor([&] { return runtime.trend()->reads() > reads; }, 5000));
  runtime.settle();
  runUntil([] { return false; }, 300);
  panel::PanelPainter painter(runtime.paths(), panel::QtHost::kTwipsPerPixel);
  bool same = false;
  for (int attempt = 0; attempt < 5 && !same; ++attempt) {
    QImage page = panel::renderPage(runtime, painter).convertToFormat(QImage::Format_RGB32);
    runUntil([] { return false; }, 100);
    QImage composed;
    for (const QByteArray& m : frames) ASSERT_TRUE(composePicture(composed, m));
    // But for the clock, which may turn between the two.
    for (QImage* i : {&composed, &page})
      QPainter(i).fillRect(painter.pixels(runtime.control().ui.Header), Qt::black);
    same = composed == page;
  }
  EXPECT_TRUE(same);
}

TEST_F(WebViewTest, APageOfAnotherSiteGetsNoPicture) {
  start(false);
  auto stranger = connectClient("http://elsewhere.example");
  bool closed = false;
  QObject::connect(&stranger->socket, &QWebSocket::disconnected, [&] { closed = true; });
  EXPECT_TRUE(runUntil([&] { return closed; }, 3000));
  EXPECT_TRUE(stranger->frames.empty());
  auto own = connectClient(base.toString(QUrl::RemovePath | QUrl::StripTrailingSlash));
  EXPECT_TRUE(runUntil([&] { return own->frames.size() == 1; }, 3000));
}

TEST_F(WebViewTest, AViewOnlyPanelRefusesEveryPress) {
  start(false);
  EXPECT_EQ(pressAt(ui().SchichtTaste(2), "Bearer " + kToken).status, 403);
  EXPECT_FALSE(ui().SchichtTaste(2).pressed());
}

TEST_F(WebViewTest, OperatingNeedsTheToken) {
  start(true);
  EXPECT_TRUE(http(at("/")).body.contains("data-operate=\"1\""));
  for (const QByteArray& refused :
       {QByteArray(), QByteArray("Bearer"), "Bearer " + kToken.left(kToken.size() - 1),
        "Bearer " + kToken + "x", "Basic " + kToken, kToken}) {
    const HttpAnswer a = pressAt(ui().SchichtTaste(2), refused);
    EXPECT_EQ(a.status, 403) << refused.toStdString();
    EXPECT_FALSE(a.body.contains(kToken));
  }
  EXPECT_FALSE(ui().SchichtTaste(2).pressed());

  const HttpAnswer taken = pressAt(ui().SchichtTaste(2), "Bearer " + kToken);
  ASSERT_EQ(taken.status, 200);
  EXPECT_EQ(QJsonDocument::fromJson(taken.body).object()["pressed"].toBool(), true);
  EXPECT_TRUE(ui().SchichtTaste(2).pressed());

  // The exit key would end the panel on the line: it is the panel's own.
  QRect exitArea;
  for (const panel::HitArea& hit : hitAreas())
    if (hit.action == panel::HitArea::Action::FooterKey && hit.index == forms::Footer::kKeys)
      exitArea = hit.rect;
  ASSERT_FALSE(exitArea.isEmpty());
  const QUrl exitKey =
      at(QStringLiteral("/press?x=%1&y=%2").arg(exitArea.center().x()).arg(exitArea.center().y()));
  EXPECT_EQ(http(exitKey, true, {{"Authorization", "Bearer " + kToken}}).status, 403);
  EXPECT_TRUE(runtime->control().view.DatenQmv) << "the control still runs";
  EXPECT_EQ(http(at("/press?x=-1&y=5"), true, {{"Authorization", "Bearer " + kToken}}).status, 400);
}

TEST_F(WebViewTest, APortInUseIsRefusedWithTheReason) {
  start(false);
  panel::WebOptions options;
  options.port = static_cast<quint16>(base.port());
  panel::WebView second(*runtime, *input, options);
  std::string error;
  EXPECT_EQ(second.listen(error), 0);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

TEST_F(WebViewTest, AnEmptyTokenLetsNobodyOperate) {
  start(true, QByteArray());
  EXPECT_EQ(pressAt(ui().SchichtTaste(2), "Bearer ").status, 403);
}

TEST(WebToken, IsTheFirstLineOfItsFile) {
  TempDir temp;
  struct Case {
    const char* content;  // nullptr: no file
    const char* token;    // nullptr: refused
  };
  for (const Case& k :
       {Case{"s3cret\n", "s3cret"}, Case{"  s3cret  \r\nsecond line\n", "s3cret"}, Case{"s3cret", "s3cret"},
        Case{"\xEF\xBB\xBFs3cret\r\n", "s3cret"}, Case{"\n", nullptr}, Case{"   \n", nullptr},
        Case{"\xEF\xBB\xBF\n", nullptr}, Case{"se\x01cret\n", nullptr}, Case{nullptr, nullptr}}) {
    const std::filesystem::path file = temp.path() / "token";
    std::filesystem::remove(file);
    if (k.content) {
      temp.write("token", k.content);
      std::filesystem::permissions(file,
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    const panel::TokenFile t = panel::readTokenFile(file);
    if (k.token) {
      EXPECT_EQ(t.error, "") << k.content;
      EXPECT_EQ(t.token, k.token);
    } else {
      EXPECT_NE(t.error, "") << (k.content ? k.content : "(no file)");
      EXPECT_TRUE(t.token.isEmpty());
      if (k.content) {
        EXPECT_EQ(t.error.find("cret"), std::string::npos) << "the error shows the token";
      }
    }
  }
  temp.write("token", std::string(5000, 'x'));
  std::filesystem::permissions(temp.path() / "token", std::filesystem::perms::owner_read);
  EXPECT_NE(panel::readTokenFile(temp.path() / "token").error, "");
}

// As ssh does with a private key: a token that others may read, or that is no plain file of the
// panel's user, is refused with the reason; a FIFO is refused at once instead of waited on.
TEST(WebToken, IsTheUsersOwnRegularFile) {
  TempDir temp;
  const std::filesystem::path file = temp.path() / "token";
  for (const mode_t mode : {0644, 0666, 0640, 0604, 0660}) {
    temp.write("token", "s3cret\n");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    const panel::TokenFile t = panel::readTokenFile(file);
    EXPECT_TRUE(t.token.isEmpty()) << std::oct << mode;
    EXPECT_NE(t.error.find("too open"), std::string::npos) << t.error;
  }
  ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
  EXPECT_EQ(panel::readTokenFile(file).token, "s3cret");

  const std::filesystem::path fifo = temp.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [&] { return panel::readTokenFile(fifo); });
  if (read.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the reader go
    if (writer >= 0) ::close(writer);
    FAIL() << "reading a FIFO waits for a writer";
  }
  const panel::TokenFile t = read.get();
  EXPECT_TRUE(t.token.isEmpty());
  EXPECT_NE(t.error.find("not a regular file"), std::string::npos) << t.error;
  EXPECT_NE(panel::readTokenFile(temp.path()).error.find("not a regular file"), std::string::npos);
}

TEST(WebToken, IsComparedWhole) {
  EXPECT_TRUE(panel::sameToken("abc", "abc"));
  EXPECT_FALSE(panel::sameToken("abd", "abc"));
  EXPECT_FALSE(panel::sameToken("ab", "abc"));
  EXPECT_FALSE(panel::sameToken("abcd", "abc"));
  EXPECT_FALSE(panel::sameToken("", ""));
}

}  // namespace
}  // namespace qmv::test
