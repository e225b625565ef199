// qmv-web-bench: what the web view costs the panel per line step, with one picture client against
// none: the bytes pushed and the panel's CPU time (every thread of it) per step of qmv-simulate on
// a plant of its own, and what the header's clock costs a second while nothing else changes.
//
// usage: qmv-web-bench [--steps N] [--resolution 800|1024|1280]
// Each step is one run of qmv-simulate --cycles 1 (one minute of line time), taken until the panel
// has the new figures and, with a client, until the client has what changed, and then 50 ms more.
// The steps alternate between no client and one (connected once, its first whole page not
// counted), so both see the same machine state. Run it from a Release build (the release preset).

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/panel_runtime.h"
#include "input/panel_input.h"
#include "web/web_view.h"

namespace {

namespace fs = std::filesystem;

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs events until `done` or `ms` have passed; whether `done`.
template <typename Done>
bool runUntil(Done done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

void idle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool simulate(const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(QMV_SIMULATE, list);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Client {
  QWebSocket socket;
  qint64 bytes = 0;
  int messages = 0;
  Client() {
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& m) {
      bytes += m.size();
      ++messages;
    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  int steps = 20;
  std::optional<int> resolution;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--steps" && i + 1 < argc) {
      steps = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--resolution" && i + 1 < argc) {
      resolution = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: qmv-web-bench [--steps N] [--resolution 800|1024|1280]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const fs::path dir =
      fs::temp_directory_path() / ("qmv-web-bench-" + std::to_string(QCoreApplication::applicationPid()));
  struct Remove {
    fs::path dir;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } remove{dir};
  const fs::path project = dir / "plant";
  if (!simulate({"--init", project.string()})) {
    std::fprintf(stderr, "qmv-web-bench: qmv-simulate --init failed\n");
    return 1;
  }

  qmv::RuntimeConfig config;
  config.project = project;
  config.resolution = resolution;
  qmv::panel::PanelRuntime runtime(config, /*headless=*/true);
  qmv::panel::PanelInput input(runtime, "");
  runtime.start();
  runtime.show();
  runtime.settle();
  qmv::panel::WebView web(runtime, input, {});
  std::string error;
  if (web.listen(error) == 0) {
    std::fprintf(stderr, "qmv-web-bench: %s\n", error.c_str());
    return 1;
  }
  Client client;
  QUrl ws(web.address() + "ws");
  ws.setScheme("ws");
  client.socket.open(ws);
  if (!runUntil([&] { return client.messages == 1; }, 10000)) {
    std::fprintf(stderr, "qmv-web-bench: no picture\n");
    return 1;
  }
  const qint64 wholePage = client.bytes;

  // One step; the CPU it took, and the bytes the client got.
  const auto step = [&](bool watched, double& cpu, qint64& bytes) {
    const std::uint64_t generation = runtime.control().ui.journal.generation();
    const int messages = client.messages;
    const qint64 before = client.bytes;
    const double start = cpuMs();
    if (!simulate({"--project", project.string(), "--cycles", "1", "--interval", "0.01"})) return false;
    if (!runUntil([&] { return runtime.control().ui.journal.generation() != generation; }, 5000))
      return false;
    if (watched && !runUntil([&] { return client.messages > messages; }, 5000)) return false;
    idle(50);
    cpu = cpuMs() - start;
    bytes = client.bytes - before;
    return true;
  };

  // The unwatched steps run with the client closed; it connects again (its whole page not counted)
  // before the watched ones.
  std::vector<double> cpuAlone, cpuWatched, bytesWatched;
  for (int round = 0; round < 2; ++round) {
    client.socket.close();
    runUntil([&] { return web.clients() == 0; }, 3000);
    for (int i = 0; i < steps / 2; ++i) {
      double cpu = 0;
      qint64 bytes = 0;
      if (!step(false, cpu, bytes)) return std::fprintf(stderr, "qmv-web-bench: a step failed\n"), 1;
      cpuAlone.push_back(cpu);
    }
    const int messages = client.messages;
    client.socket.open(ws);
    if (!runUntil([&] { return client.messages > messages; }, 10000)) return 1;
    for (int i = 0; i < steps / 2; ++i) {
      double cpu = 0;
      qint64 bytes = 0;
      if (!step(true, cpu, bytes)) return std::fprintf(stderr, "qmv-web-bench: a step failed\n"), 1;
      cpuWatched.push_back(cpu);
      bytesWatched.push_back(static_cast<double>(bytes));
    }
  }

  // Nothing changes for five seconds but the clock.
  const qint64 quietBytes = client.bytes;
  const int quietMessages = client.messages;
  const double quietStart = cpuMs();
  idle(5000);
  const double quietCpu = cpuMs() - quietStart;

  const double alone = median(cpuAlone), watched = median(cpuWatched);
  const QSize page = qmv::panel::PanelPainter(runtime.paths(), qmv::panel::QtHost::kTwipsPerPixel)
                         .pageSize(runtime.control().ui);
  std::printf("page %dx%d, whole page %.1f KiB, %d steps each\n", page.width(), page.height(),
              wholePage / 1024.0, static_cast<int>(cpuWatched.size()));
  std::printf("per step       no client %7.2f ms CPU   one client %7.2f ms CPU   web view %7.2f ms\n", alone,
              watched, watched - alone);
  std::printf("bytes per step median %.1f KiB, max %.1f KiB\n", median(bytesWatched) / 1024.0,
              *std::max_element(bytesWatched.begin(), bytesWatched.end()) / 1024.0);
  std::printf("quiet 5 s      %d messages, %.1f KiB, %.2f ms CPU\n", client.messages - quietMessages,
              (client.bytes - quietBytes) / 1024.0, quietCpu);
  return 0;
}
