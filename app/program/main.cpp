// qmv-panel: one QMV_VazezeDur control on a panel-sized page, in a window or rendered headless.
//
// Steps: the command line and every check that needs nothing made (project, display, actions, the
// web view's module); the Qt application; the panel's runtime, started and shown on the GUI thread;
// then either the headless outputs or the window, the web view and the event loop.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>

#include "export/panel_export.h"
#include "history/open_store.h"
#include "host/panel_faults.h"
#include "host/panel_runtime.h"
#include "input/actions.h"
#include "input/panel_input.h"
#include "lifecycle/project_check.h"
#include "program/display_check.h"
#include "program/options.h"
#include "program/orderly_end.h"
#include "program/panel_feed.h"
#include "program/panel_history.h"
#include "report/panel_report.h"
#include "view/dump.h"
#include "view/panel_widget.h"
#include "web/web_module.h"

namespace {

using namespace qmv::panel;

// --- before anything is made ----------------------------------------------------------------------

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
  if (const std::string problem = checkOrder(actions); !problem.empty()) {
    std::cerr << "qmv-panel: " << problem << '\n';
    return false;
  }
  return true;
}

// The web view's module, loaded only for a panel that serves its page, and the request read; false
// after reporting what is wrong.
bool prepareWeb(const Options& o, WebModule*& module, WebRequest& web) {
  if (!o.webPort) return true;
  std::string problem;
  if (!(module = loadWebModule(problem))) {
    std::cerr << "qmv-panel: " << problem << '\n';
    return false;
  }
  web.port = *o.webPort;
  web.bind = o.webBind;
  web.hosts = o.webHosts;
  web.operate = o.webOperate;
  web.tokenFile = o.webTokenFile;
  if (problem = module->prepare(web); !problem.empty()) {
    std::cerr << "qmv-panel: " << problem << '\n';
    return false;
  }
  return true;
}

// The live feed's broker and credentials; false after reporting what is wrong.
bool prepareFeed(const Options& o, std::optional<FeedRequest>& feed) {
  if (o.mqtt.empty()) return true;
  std::string problem;
  FeedRequest r;
  r.broker = *qmv::feed::parseBrokerUrl(o.mqtt, problem);  // checked with the command line
  r.prefix = o.mqttTopic;
  r.caFile = o.mqttCa;
  if (!o.mqttCredentials.empty() &&
      !(r.credentials = qmv::feed::readCredentialsFile(o.mqttCredentials, problem))) {
    std::cerr << "qmv-panel: " << problem << '\n';
    return false;
  }
  if (!r.caFile.empty() && ::access(r.caFile.c_str(), R_OK) != 0) {
    std::cerr << "qmv-panel: the CA file " << r.caFile << " cannot be read\n";
    return false;
  }
  feed = std::move(r);
  return true;
}

// Nothing is created (no log, no presets) before these pass; 0 when they do, else the exit status.
int checkBeforeStart(const Options& o, std::vector<Action>& actions, WebModule*& module, WebRequest& web,
                     std::optional<FeedRequest>& feed) {
  if (!o.headless()) {
    if (const std::string problem = checkDisplay(); !problem.empty()) {
      std::cerr << "qmv-panel: " << problem << '\n';
      return 2;
    }
  }
  if (const std::string problem = qmv::checkProject(o.project); !problem.empty()) {
    std::cerr << "qmv-panel: " << problem << '\n';
    return 2;
  }
  if (!prepareActions(o, actions) || !prepareWeb(o, module, web) || !prepareFeed(o, feed)) return 2;
  if (!o.databasePasswordFile.empty()) {
    // Refused now rather than at the first shift's end, hours later.
    try {
      qmv::history::readSecretFile(o.databasePasswordFile);
    } catch (const std::exception& e) {
      std::cerr << "qmv-panel: " << e.what() << '\n';
      return 2;
    }
  }
  return 0;
}

// --- the Qt application ---------------------------------------------------------------------------

// While the application object is made, Qt's complaints about its platform are kept; should the
// platform fail (a display that cannot be opened), the panel says so in one line and ends with 2
// instead of Qt's abort.
QString platformComplaints;

void platformGuard(QtMsgType type, const QMessageLogContext& context, const QString& message) {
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

// Descriptors for the panel's own files are never starved by its clients: the soft limit as high as
// the system lets it be (the web view keeps its connections far below it).
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// --- the panel ------------------------------------------------------------------------------------

// What one panel run is made of.
struct Panel {
  const Options& o;
  const std::vector<Action>& actions;
  PanelRuntime& runtime;
  PanelInput& input;
  PanelExport& exports;
  PanelReport& reports;
  bool exportFailed = false;
};

qmv::RuntimeConfig runtimeConfig(const Options& o) {
  qmv::RuntimeConfig config;
  config.project = o.project;
  config.resolution = o.resolution;
  return config;
}

// The footer keys' codes and the exports on standard output, a failed export also where the
// operator pressed for it.
void reportPresses(Panel& panel) {
  QObject::connect(&panel.input, &PanelInput::footerKeyPressed,
                   [](int code) { std::cout << "footer-key " << code << std::endl; });
  QObject::connect(&panel.exports, &PanelExport::exported,
                   [](const QString& file) { std::cout << "export " << file.toStdString() << std::endl; });
  QObject::connect(&panel.exports, &PanelExport::exportFailed,
                   [&panel](const QString& reason, const QString& operatorMessage) {
                     std::cerr << "qmv-panel: " << reason.toStdString() << '\n';
                     panel.exportFailed = true;
                     if (!panel.o.headless()) panel.runtime.host().messageBox(operatorMessage.toStdString());
                   });
  QObject::connect(&panel.reports, &PanelReport::reported,
                   [](const QString& file) { std::cout << "report " << file.toStdString() << std::endl; });
  QObject::connect(&panel.reports, &PanelReport::reportFailed,
                   [&panel](const QString& reason, const QString& operatorMessage) {
                     std::cerr << "qmv-panel: " << reason.toStdString() << '\n';
                     panel.exportFailed = true;
                     if (!panel.o.headless()) panel.runtime.host().messageBox(operatorMessage.toStdString());
                   });
}

enum class ActionsEnd { Done, PanelEnded, Refused };

// Runs the actions in order, each checked against the panel as it stands just before; a refused
// one is told in one line and nothing after it runs.
ActionsEnd runActions(const std::vector<Action>& actions, PanelRuntime& runtime, PanelInput& input,
                      PanelExport& exports) {
  for (const Action& a : actions) {
    if (const std::string problem = checkNow(a, runtime); !problem.empty()) {
      std::cerr << "qmv-panel: " << problem << '\n';
      return ActionsEnd::Refused;
    }
    if (!runAction(a, runtime, input, exports)) return ActionsEnd::PanelEnded;
  }
  return ActionsEnd::Done;
}

// What the started panel shows decides what the machine has in use: the export key and every
// footer key an action presses must be one of them, as the window and the browser offer only
// those. Checked before any action runs; false after telling the first problem in one line.
bool checkAgainstPanel(const Options& o, const std::vector<Action>& actions, PanelRuntime& runtime) {
  for (const auto& [option, key] :
       {std::pair{"--export-key", o.exportKey}, std::pair{"--print-key", o.printKey}}) {
    if (!key) continue;
    bool shown = false;
    try {
      shown = runtime.control().ui.Fusszeile.keyVisible(key);
    } catch (const qmv::Fault& fault) {
      reportPanelFault(std::string("reading the key of ") + option, fault);
    }
    if (!shown) {
      std::cerr << "qmv-panel: " << option << " " << key << ": footer key " << key
                << " is not in use on this machine ([Machine" << runtime.control().view.MachineNumber << "] F"
                << key << " in QMV_VazezeDur.ini)\n";
      return false;
    }
  }
  for (const Action& a : actions) {
    if (a.verb != Action::Verb::Click || a.name != "Fusszeile") continue;
    if (const std::string problem = checkNow(a, runtime); !problem.empty()) {
      std::cerr << "qmv-panel: " << problem << '\n';
      return false;
    }
  }
  return true;
}

int writeOutputs(const Options& o, PanelRuntime& runtime) {
  int rc = 0;
  if (!o.dump.empty()) {
    const std::optional<qmv::RowTrends> trend = runtime.trendRows();
    QFile out(QString::fromStdString(o.dump));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(dumpJson(runtime.control().ui, runtime.control().screen(), trend ? &*trend : nullptr)) <
            0) {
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

// At the first painted page: its time on the monotonic clock, and the end (start-up timing).
void quitAfterFirstPaint(QApplication& app, PanelWidget& widget) {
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

void showWindow(const Options& o, PanelWidget& widget) {
  if (!o.fullscreen) return widget.show();
  widget.setFillsScreen(true);
  widget.setWindowFlag(Qt::FramelessWindowHint);
  // A kiosk often runs without a window manager, which alone would honour the full-screen state.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) widget.setGeometry(screen->geometry());
  widget.showFullScreen();
}

// What the display shows of the real window after the wait; the widget's own rendering if the
// screen cannot. Then the panel ends.
void grabLater(const Options& o, QApplication& app, PanelWidget& widget) {
  QTimer::singleShot(o.grabAfterMs, &widget, [&o, &app, &widget] {
    QPixmap shot = widget.screen() ? widget.screen()->grabWindow(widget.winId()) : QPixmap();
    if (shot.isNull() || shot.size() != widget.size()) shot = widget.grab();
    const bool ok = shot.save(QString::fromStdString(o.grab), "PNG");
    if (!ok) std::cerr << "qmv-panel: cannot write " << o.grab << '\n';
    app.exit(ok ? 0 : 1);
  });
}

// Settled, the actions run, the outputs written.
int runHeadless(Panel& panel, const OrderlyEnd& orderly) {
  panel.runtime.settle();
  if (!checkAgainstPanel(panel.o, panel.actions, panel.runtime)) return 2;
  if (!orderly.ended() &&
      runActions(panel.actions, panel.runtime, panel.input, panel.exports) == ActionsEnd::Refused)
    return 2;
  // A print command started by the actions is let finish: nobody waits on a headless page.
  panel.reports.finishCommands();
  if (orderly.ended()) {
    std::cerr << "qmv-panel: ended by a signal before its outputs were written\n";
    return 1;
  }
  const int rc = writeOutputs(panel.o, panel.runtime);
  return rc != 0 ? rc : panel.exportFailed ? 1 : 0;
}

// The page served to browsers as well, when asked; false when it cannot listen.
bool serveWeb(Panel& panel, WebModule* module, const WebRequest& web, std::unique_ptr<WebService>& service) {
  if (!module) return true;
  std::string problem;
  if (!(service = module->serve(panel.runtime, panel.input, problem))) {
    std::cerr << "qmv-panel: the web view cannot listen on " << panel.o.webBind << " port "
              << *panel.o.webPort << ": " << problem << '\n';
    return false;
  }
  std::cout << "web " << service->address().toStdString()
            << (web.operate ? " (operating with the token)" : "") << std::endl;
  return true;
}

// The window, with the control's data first so that the first page the operator sees shows the
// shift; then the web view, the actions and the event loop.
int runWindow(Panel& panel, QApplication& app, WebModule* module, const WebRequest& web) {
  const Options& o = panel.o;
  PanelWidget widget(panel.runtime, panel.input);
  widget.addExitKeys();
  if (o.hideCursor) widget.setCursor(Qt::BlankCursor);
  if (o.quitAfterPaint) quitAfterFirstPaint(app, widget);
  panel.runtime.settle();
  if (!checkAgainstPanel(o, panel.actions, panel.runtime)) return 2;
  showWindow(o, widget);
  std::unique_ptr<WebService> service;
  if (!serveWeb(panel, module, web, service)) return 2;
  switch (runActions(panel.actions, panel.runtime, panel.input, panel.exports)) {
    case ActionsEnd::Refused:
      return 2;
    case ActionsEnd::PanelEnded:
      return 0;
    case ActionsEnd::Done:
      break;
  }
  if (!o.grab.empty()) grabLater(o, app, widget);
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const ParseResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << refusal(parsed.error) << '\n';
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::cout << usage();
    return 0;
  }
  std::vector<Action> actions;
  WebModule* webModule = nullptr;
  WebRequest web;
  std::optional<FeedRequest> feedRequest;
  if (const int rc = checkBeforeStart(o, actions, webModule, web, feedRequest)) return rc;

  raiseDescriptorLimit();
  // Headless runs need no display; a platform the caller chose is kept.
  if (o.headless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QtMessageHandler handlerBefore = qInstallMessageHandler(platformGuard);
  QApplication app(argc, argv);
  qInstallMessageHandler(handlerBefore);

  PanelRuntime runtime(runtimeConfig(o), o.headless());
  runtime.start();
  runtime.show();
  PanelExport exports(runtime);
  if (o.exportKey)
    exports.setKey(o.exportKey, o.exportFolder.empty() ? runtime.project() / "export"
                                                       : std::filesystem::path(o.exportFolder));
  PanelInput input(runtime, o.footerCommand, &exports);
  PanelReport reports(runtime);
  if (o.printKey) {
    reports.setKey(
        o.printKey,
        o.reportFolder.empty() ? runtime.project() / "reports" : std::filesystem::path(o.reportFolder),
        o.printCommand);
    input.setKeyAction(o.printKey, [&reports] { reports.printShown(); });
  }
  // A run that only draws or dumps one page lives too briefly for a shift to end in it.
  std::optional<PanelHistory> history;
  if (!o.headless() && !o.noHistory)
    history.emplace(runtime, qmv::history::DatabaseAddress{o.database, o.databasePasswordFile});
  std::optional<PanelFeed> feed;
  if (feedRequest) feed.emplace(runtime, std::move(*feedRequest));
  Panel panel{o, actions, runtime, input, exports, reports};
  reportPresses(panel);
  // A signal to end is the exit key's end: the control terminates, then the event loop ends.
  const OrderlyEnd orderly([&runtime](int) {
    runtime.terminate();
    QCoreApplication::exit(0);
  });
  return o.headless() ? runHeadless(panel, orderly) : runWindow(panel, app, webModule, web);
}
