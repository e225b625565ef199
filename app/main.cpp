// qmv-panel: one QMV_VazezeDur control on a panel-sized page, in a window or rendered headless.

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include "dump.h"
#include "options.h"
#include "panel_runtime.h"
#include "panel_widget.h"

int main(int argc, char** argv) {
  using namespace qmv::panel;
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
  // Headless runs need no display; a platform the caller chose is kept.
  if (o.headless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  RuntimeConfig config;
  config.project = o.project;
  config.resolution = o.resolution;
  config.headless = o.headless();
  PanelRuntime runtime(config);
  runtime.start();

  if (o.headless()) {
    runtime.show();
    runtime.settle();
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

  PanelWidget widget(runtime);
  runtime.host().setDialogParent(&widget);
  widget.show();
  runtime.show();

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
