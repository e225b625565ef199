// The web view in a real browser: headless chromium shows the panel's picture, pixel for pixel as
// the panel renders it, follows a sheet that the line simulator rewrites within a second and a
// burst of presses, ticks the header's clock with nothing else sent, and presses a key where it is
// clicked only with the token. The page is asked through the browser's DevTools protocol what it
// shows (window.qmv); the page itself never asks the panel.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QWebSocket>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app_support.h"
#include "view/panel_widget.h"
#include "web/web_view.h"
#include "web_support.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

// The browser: the setting QMV_CHROMIUM, else chromium on the PATH.
QString findChromium() {
  if (const char* set = std::getenv("QMV_CHROMIUM"); set && *set) return QString::fromLocal8Bit(set);
  for (const char* name : {"chromium", "chromium-browser"})
    if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty()) return found;
  return {};
}

// A working copy of the sample for the simulator to play on; the large pictures are linked, not
// copied, where the file system allows it.
void copyProject(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.path().filename() == "log" || entry.path().filename() == "export") continue;
    std::error_code ec;
    if (entry.path().filename() == "QMV_VazezeDur")
      fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec || entry.path().filename() != "QMV_VazezeDur") {
      fs::remove_all(target);
      fs::copy(entry.path(), target, fs::copy_options::recursive);
    }
  }
  fs::remove(to / "drive_c" / "TovinPresets.ini");
}

// One page of the browser, driven through the DevTools protocol.
class DevTools {
 public:
  bool open(const QUrl& endpoint) {
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& m) {
      const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
      if (o.contains("id")) answers_[o["id"].toInt()] = o;
    });
    socket_.open(endpoint);
    return runUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000);
  }
  // The value of the page's expression `js`, a JSON text.
  QJsonObject evaluateJson(const QString& js) {
    const int id = ++next_;
    QJsonObject params{{"expression", "JSON.stringify(" + js + ")"}, {"returnByValue", true}};
    socket_.sendTextMessage(
        QJsonDocument(QJsonObject{{"id", id}, {"method", "Runtime.evaluate"}, {"params", params}}).toJson());
    if (!runUntil([&] { return answers_.contains(id); }, 5000)) return {};
    const QString value = answers_.take(id)["result"].toObject()["result"].toObject()["value"].toString();
    return QJsonDocument::fromJson(value.toUtf8()).object();
  }

 private:
  QWebSocket socket_;
  QHash<int, QJsonObject> answers_;
  int next_ = 0;
};

TEST(WebBrowser, ShowsThePanelAndFollowsASheetRewrittenByTheSimulator) {
#if defined(__SANITIZE_THREAD__)
  // QProcess starts the browser and the simulator by vfork; a thread that Qt starts after the second
  // of them is refused by the thread sanitizer, which ends the process.
  GTEST_SKIP() << "not under the thread sanitizer (threads after a multi-threaded vfork)";
#endif
  const QString chromium = findChromium();
  if (chromium.isEmpty()) GTEST_SKIP() << "no chromium on the PATH (or in QMV_CHROMIUM)";
  ensureApplication();
  TempDir temp;
  const fs::path project = temp.path() / "plant";
  copyProject(sampleProject(), project);

  RuntimeConfig config;
  config.project = project;
  config.resolution = 1280;
  panel::PanelRuntime runtime(config, /*headless=*/true);
  panel::PanelInput input(runtime, "");
  runtime.start();
  runtime.show();
  runtime.settle();
  panel::WebOptions options;
  options.operate = true;
  options.token = "browser-test-token";
  panel::WebView web(runtime, input, options);
  std::string error;
  ASSERT_NE(web.listen(error), 0) << error;

  const fs::path profile = temp.path() / "profile";
  QStringList args{"--headless",
                   "--disable-gpu",
                   "--disable-quic",
                   "--no-first-run",
                   "--disable-background-networking",
                   "--disable-component-update",
                   "--disable-sync",
                   "--user-data-dir=" + QString::fromStdString(profile.string()),
                   "--remote-debugging-port=0",
                   "--window-size=1300,1100"};
  // The sandbox needs an unprivileged user; as root chromium runs only without it.
  if (::geteuid() == 0) args << "--no-sandbox";
  args << web.address();
  QProcess browser;
  browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  browser.setStandardOutputFile(QProcess::nullDevice());
  browser.start(chromium, args);
  ASSERT_TRUE(browser.waitForStarted(10000)) << chromium.toStdString();
  struct Closing {
    QProcess& p;
    ~Closing() {
      p.terminate();
      if (!p.waitForFinished(5000)) p.kill();
      p.waitForFinished(2000);
    }
  } closing{browser};

  // The browser names its DevTools port in the profile once it listens.
  QFile portFile(QString::fromStdString((profile / "DevToolsActivePort").string()));
  ASSERT_TRUE(runUntil([&] { return portFile.exists() && portFile.size() > 0; }, 20000))
      << "chromium did not start";
  ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
  const int devToolsPort = portFile.readLine().trimmed().toInt();
  QUrl endpoint;
  ASSERT_TRUE(runUntil(
      [&] {
        const HttpAnswer list = http(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(devToolsPort)));
        for (const QJsonValue& target : QJsonDocument::fromJson(list.body).array())
          if (target["type"] == "page" && target["url"].toString().startsWith(web.address()))
            endpoint = QUrl(target["webSocketDebuggerUrl"].toString());
        return endpoint.isValid() && !endpoint.isEmpty();
      },
      10000));
  DevTools page;
  ASSERT_TRUE(page.open(endpoint));

  QJsonObject shown;
  ASSERT_TRUE(runUntil(
      [&] {
        shown = page.evaluateJson("window.qmv");
        return shown["frames"].toInt() >= 1;
      },
      10000))
      << "no picture in the browser";
  EXPECT_EQ(shown["width"].toInt(), 1280);
  EXPECT_EQ(shown["height"].toInt(), 1024);
  panel::PanelPainter painter(runtime.paths(), panel::QtHost::kTwipsPerPixel);
  const QRect header = painter.pixels(runtime.control().ui.Header);
  // The canvas as the browser shows it is the page as the panel renders it; the clock may turn
  // between the two, so it is asked again.
  const auto showsThePage = [&](std::string& why) {
    for (int attempt = 0; attempt < 6; ++attempt) {
      const QString url =
          page.evaluateJson("({url: document.getElementById('frame').toDataURL('image/png')})")["url"]
              .toString();
      // Compared pixel by pixel, not converted: a conversion of a large picture starts threads,
      // which the thread sanitizer does not allow after the simulator's start.
      const QImage canvas = QImage::fromData(QByteArray::fromBase64(url.section(',', 1).toLatin1()), "PNG");
      const QImage rendered = panel::renderPage(runtime, painter);
      QRect differ;
      if (canvas.size() == rendered.size())
        for (int y = 0; y < canvas.height(); ++y)
          for (int x = 0; x < canvas.width(); ++x)
            if ((canvas.pixel(x, y) ^ rendered.pixel(x, y)) & 0xffffff) differ |= QRect(x, y, 1, 1);
      if (canvas.size() == rendered.size() && differ.isEmpty()) return true;
      why = QStringLiteral("canvas %1x%2, differs in %3,%4 %5x%6")
                .arg(canvas.width())
                .arg(canvas.height())
                .arg(differ.x())
                .arg(differ.y())
                .arg(differ.width())
                .arg(differ.height())
                .toStdString();
      runUntil([] { return false; }, 150);
    }
    return false;
  };
  std::string why;
  EXPECT_TRUE(showsThePage(why)) << why;

  // While nothing changes, the browser gets the clock's area once a second and nothing else. A
  // window in which the page did change (news of the start-up coming late) is looked at again.
  for (int window = 0; window < 3; ++window) {
    const std::uint64_t generation = runtime.control().ui.journal.generation();
    const int before = page.evaluateJson("window.qmv")["frames"].toInt();
    runUntil([] { return false; }, 2600);
    shown = page.evaluateJson("window.qmv");
    if (runtime.control().ui.journal.generation() != generation) continue;
    EXPECT_GE(shown["frames"].toInt(), before + 2) << "the clock stands still";
    // [picture, x, y, w, h]
    for (const QJsonValue& part : shown["parts"].toArray()) {
      const QJsonArray r = part.toArray();
      if (r[0].toInt() <= before) continue;
      EXPECT_TRUE(header.contains(QRect(r[1].toInt(), r[2].toInt(), r[3].toInt(), r[4].toInt())))
          << "sent beside the clock";
    }
    break;
  }
  EXPECT_TRUE(showsThePage(why)) << why;

  // Three minutes of line time on the running shift: its sheet is rewritten, step by step.
  const int ticked = shown["frames"].toInt();
  const std::uint64_t pushed = web.framesPushed();
  const double runTime = toDouble(runtime.control().view.RunTime);
  QProcess simulator;
  simulator.setProcessChannelMode(QProcess::ForwardedChannels);
  simulator.start(QMV_SIMULATE_PROGRAM, {"--project", QString::fromStdString(project.string()), "--cycles",
                                         "3", "--interval", "0.3"});
  ASSERT_TRUE(runUntil([&] { return simulator.state() == QProcess::NotRunning; }, 10000));
  ASSERT_EQ(simulator.exitCode(), 0);
  QElapsedTimer sinceRewrite;
  sinceRewrite.start();
  ASSERT_TRUE(runUntil(
      [&] {
        shown = page.evaluateJson("window.qmv");
        return toDouble(runtime.control().view.RunTime) > runTime && web.framesPushed() > pushed &&
               shown["frames"].toInt() > ticked;
      },
      5000))
      << "the browser did not follow the sheet";
  RecordProperty("follow_ms", static_cast<int>(sinceRewrite.elapsed()));
  EXPECT_LT(sinceRewrite.elapsed(), 1000) << "the new picture came after " << sinceRewrite.elapsed() << " ms";
  EXPECT_TRUE(shown["connected"].toBool());
  runtime.settle();
  runUntil([] { return false; }, 300);
  EXPECT_TRUE(showsThePage(why)) << why;

  // A burst of changes, each pushed while the one before may still be on its way, and among them two
  // changes of language that redraw the whole page: the browser ends on the page the panel shows.
  const std::vector<std::string>& languages = runtime.texts().languages();
  const std::string spoken = runtime.texts().language();
  ASSERT_GE(languages.size(), 2u);
  for (int round = 0; round < 40; ++round) {
    input.pressKey(runtime.control().ui.SchichtTaste(round % 2 ? 1 : 2));
    if (round == 10) input.chooseLanguage(languages[languages[0] == spoken ? 1 : 0]);
    if (round == 30) input.chooseLanguage(spoken);
    runtime.settle();
    runUntil([] { return false; }, round % 3 == 0 ? 1 : 10);
  }
  runtime.settle();
  runUntil([] { return false; }, 300);
  EXPECT_TRUE(showsThePage(why)) << why;

  // A click on the picture presses shift key 2, with the token typed into the page only.
  const QPoint key = painter.pixels(runtime.control().ui.SchichtTaste(2)).center();
  const auto click = [&](const QString& token) {
    page.evaluateJson(
        QStringLiteral("(() => { document.getElementById('token').value = '%1';"
                       " const f = document.getElementById('frame'), r = f.getBoundingClientRect();"
                       " f.dispatchEvent(new MouseEvent('click', {bubbles: true,"
                       " clientX: r.left + %2 * r.width / window.qmv.width,"
                       " clientY: r.top + %3 * r.height / window.qmv.height})); return {}; })()")
            .arg(token)
            .arg(key.x() + 0.5)
            .arg(key.y() + 0.5));
  };
  click("not-the-token");
  EXPECT_TRUE(runUntil([&] { return page.evaluateJson("window.qmv")["refused"].toInt() == 1; }, 3000));
  EXPECT_FALSE(runtime.control().ui.SchichtTaste(2).pressed());
  click("browser-test-token");
  EXPECT_TRUE(runUntil([&] { return runtime.control().ui.SchichtTaste(2).pressed(); }, 3000))
      << "the browser's click did not press the key";
}

}  // namespace
}  // namespace qmv::test
