// qmv-panel: one QMV_VazezeDur control on a panel-sized page, in a window or rendered headless.

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

#include "actions.h"
#include "dump.h"
#include "font_warm_up.h"
#include "options.h"
#include "panel_faults.h"
#include "panel_input.h"
#include "panel_runtime.h"
#include "panel_widget.h"
#include "project_check.h"
#include "web_module.h"

namespace {

using namespace qmv::panel;

// The scripted actions, parsed and checked against the panel's element set and the project's
// texts before anything runs; false after reporting the first bad one.
bool prepareActions(const Options& o, std::vector<Action>& actions) {
  if (o.actions.empty()) return true;  // the common start, spared the element set and the texts
  const qmv::Elements design;
  qmv::hmi::Texts texts;
  texts.loadFolder(std::filesystem::path(o.project) / "texts");
  for (const std::string& text : o.actions) {
    ParsedAction parsed = parseAction(text);
    if (parsed.error.empty()) parsed.error = checkAction(parsed.action, design, texts.languages());
    if (!parsed.error.empty()) {
      std::cerr << "qmv-panel: " << parsed.error << '\n';
      return false;
    }
    actions.push_back(parsed.action);
  }
  return true;
}

// Runs the actions in order; false when one of them ended the panel.
bool runActions(const std::vector<Action>& actions, PanelRuntime& runtime, PanelInput& input) {
  for (const Action& a : actions)
    if (!runAction(a, runtime, input)) return false;
  return true;
}

// While the application object is made, Qt's complaints about its platform are kept; should the
// platform fail (a display that cannot be opened), the panel says so in one line and ends with 2
// instead of Qt's abort. What the control, starting meanwhile on a thread of its own, has Qt say
// passes on to the handler before.
QString platformComplaints;
QtMessageHandler handlerBefore = nullptr;
std::thread::id applicationThread;

void platformGuard(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (std::this_thread::get_id() != applicationThread) {
    if (handlerBefore) handlerBefore(type, context, message);
    return;
  }
  if (type != QtFatalMsg) {
    if (platformComplaints.isEmpty() && context.category && QByteArray(context.category).startsWith("qt.qpa"))
      platformComplaints = message;
    return;
  }
  const QByteArray display = qgetenv("DISPLAY");
  std::cerr << "qmv-panel: the display " << (display.isEmpty() ? "of Qt's platform" : display.constData())
            << " cannot be opened ("
            << (platformComplaints.isEmpty() ? message : platformComplaints).toStdString()
            << "): run headless with --snapshot FILE.png or --dump FILE.json, or choose a Qt platform with "
               "QT_QPA_PLATFORM\n";
  std::_Exit(2);
}

int writeOutputs(const Options& o, PanelRuntime& runtime) {
  int rc = 0;
  if (!o.dump.empty()) {
    QFile out(QString::fromStdString(o.dump));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(dumpJson(runtime.control().ui, runtime.control().screen())) < 0) {
      std::cerr << "qmv-panel: cannot write " << o.dump << '\n';
      rc = 1;
    }
  }
  if (!o.snapshot.empty()) {
    PanelPainter painter(runtime.paths(), QtHost::kTwipsPerPixel);
    if (!renderPage(runtime, painter).save(QString::fromStdString(o.snapshot), "PNG")) {
      std::cerr << "qmv-panel: cannot write " << o.snapshot << '\n';
      rc = 1;
    }
  }
  return rc;
}

// An export key the machine has not in use is never shown: say so once, at start-up.
void warnUnusableExportKey(const Options& o, PanelRuntime& runtime) {
  if (!o.exportKey) return;
  bool shown = false;
  try {
    shown = runtime.control().ui.Fusszeile.keyVisible(o.exportKey);
  } catch (const qmv::Fault& fault) {
    reportPanelFault("reading the export key", fault);
  }
  if (!shown)
    std::cerr << "qmv-panel: footer key " << o.exportKey << " is not in use on this machine ([Machine"
              << runtime.control().view.MachineNumber << "] F" << o.exportKey
              << " in QMV_VazezeDur.ini): it cannot export\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = parseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "qmv-panel: " << parsed.error << '\n' << usage();
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::cout << usage();
    return 0;
  }
  // Nothing is created (no log, no presets) before these checks pass.
  if (!o.headless()) {
    if (const std::string problem = checkDisplay(); !problem.empty()) {
      std::cerr << "qmv-panel: " << problem << '\n';
      return 2;
    }
  }
  if (const std::string problem = checkProject(o.project); !problem.empty()) {
    std::cerr << "qmv-panel: " << problem << '\n';
    return 2;
  }
  std::vector<Action> actions;
  if (!prepareActions(o, actions)) return 2;
  // The web view's module is loaded only for a panel that serves its page.
  WebModule* webModule = nullptr;
  WebRequest web;
  if (o.webPort) {
    std::string problem;
    if (!(webModule = loadWebModule(problem))) {
      std::cerr << "qmv-panel: " << problem << '\n';
      return 2;
    }
    web.port = *o.webPort;
    web.bind = o.webBind;
    web.operate = o.webOperate;
    web.tokenFile = o.webTokenFile;
    if (problem = webModule->prepare(web); !problem.empty()) {
      std::cerr << "qmv-panel: " << problem << '\n';
      return 2;
    }
  }
  // Headless runs need no display; a platform the caller chose is kept.
  if (o.headless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  RuntimeConfig config;
  config.project = o.project;
  config.resolution = o.resolution;
  config.headless = o.headless();
  // The control starts, and fontconfig reads its configuration, while the application is made.
  std::future<std::unique_ptr<ControlCore>> core = startEarly(config);
  FontWarmUp fonts;
  applicationThread = std::this_thread::get_id();
  handlerBefore = qInstallMessageHandler(platformGuard);
  QApplication app(argc, argv);
  qInstallMessageHandler(handlerBefore);
  fonts.applicationMade();
  PanelRuntime runtime(core.get());
  PanelInput input(runtime, o.footerCommand);
  QObject::connect(&input, &PanelInput::footerKeyPressed,
                   [](int code) { std::cout << "footer-key " << code << std::endl; });
  if (o.exportKey)
    input.setExportKey(o.exportKey, o.exportFolder.empty() ? runtime.project() / "export"
                                                           : std::filesystem::path(o.exportFolder));
  bool exportFailed = false;
  QObject::connect(&input, &PanelInput::exported,
                   [](const QString& file) { std::cout << "export " << file.toStdString() << std::endl; });
  QObject::connect(&input, &PanelInput::exportFailed, [&](const QString& reason) {
    std::cerr << "qmv-panel: " << reason.toStdString() << '\n';
    exportFailed = true;
    // The operator pressed the key in vain: tell him there, not only in a log.
    if (!o.headless()) runtime.host().messageBox(reason.toStdString());
  });
  if (o.headless()) {
    runtime.settle();
    warnUnusableExportKey(o, runtime);
    runActions(actions, runtime, input);
    fonts.finish();
    const int rc = writeOutputs(o, runtime);
    return rc != 0 ? rc : exportFailed ? 1 : 0;
  }

  PanelWidget widget(runtime, input);
  runtime.host().setDialogParent(&widget);
  widget.addExitKeys();
  if (o.hideCursor) widget.setCursor(Qt::BlankCursor);
  if (o.quitAfterPaint) {
    QObject::connect(
        &widget, &PanelWidget::painted, &app,
        [&app] {
          timespec now{};
          clock_gettime(CLOCK_MONOTONIC, &now);
          std::cout << "first-paint " << static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec
                    << std::endl;
          app.exit(0);
        },
        Qt::SingleShotConnection);
  }
  // The control's data first, so that the first page the operator sees shows the shift.
  runtime.settle();
  warnUnusableExportKey(o, runtime);
  fonts.finish();
  if (o.fullscreen) {
    widget.setFillsScreen(true);
    widget.setWindowFlag(Qt::FramelessWindowHint);
    // A kiosk often runs without a window manager, which alone would honour the full-screen state.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) widget.setGeometry(screen->geometry());
    widget.showFullScreen();
  } else {
    widget.show();
  }
  std::unique_ptr<WebService> webService;
  if (webModule) {
    std::string problem;
    if (!(webService = webModule->serve(runtime, input, problem))) {
      std::cerr << "qmv-panel: the web view cannot listen on " << o.webBind << " port " << *o.webPort << ": "
                << problem << '\n';
      return 2;
    }
    std::cout << "web " << webService->address().toStdString()
              << (web.operate ? " (operating with the token)" : "") << std::endl;
  }
  if (!runActions(actions, runtime, input)) return 0;

  if (!o.grab.empty()) {
    QTimer::singleShot(o.grabAfterMs, &widget, [&] {
      // What the display shows of the real window; the widget's own rendering if the screen cannot.
      QPixmap shot = widget.screen() ? widget.screen()->grabWindow(widget.winId()) : QPixmap();
      if (shot.isNull() || shot.size() != widget.size()) shot = widget.grab();
      const bool ok = shot.save(QString::fromStdString(o.grab), "PNG");
      if (!ok) std::cerr << "qmv-panel: cannot write " << o.grab << '\n';
      app.exit(ok ? 0 : 1);
    });
  }
  return app.exec();
}
