// An integrator's own Qt application with one fault-statistics control in it, under a line of its
// own that shows the footer key last pressed.   usage: qmv-embed-example PROJECT_DIR
#include <qmv/panel/status_panel.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <iostream>

int main(int argc, char** argv) {
  const std::string problem = argc == 2 ? qmv::panel::checkProject(argv[1]) : "usage: qmv-embed-example DIR";
  if (!problem.empty()) {
    std::cerr << problem << '\n';
    return 2;
  }
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* panel = new qmv::panel::StatusPanel(argv[1]);
  auto* line = new QLabel(QStringLiteral("Line 1"));
  layout->addWidget(panel, 1);
  layout->addWidget(line);
  QObject::connect(panel, &qmv::panel::StatusPanel::footerKey, line,
                   [line](int code) { line->setNum(code); });
  QObject::connect(panel, &qmv::panel::StatusPanel::exitRequested, &app, &QApplication::quit);
  // The page and the line at their own sizes where the screen has room; else as large as the
  // screen lets them be, the page scaled to fit above the line.
  QSize size = window.sizeHint();
  if (const QScreen* screen = app.primaryScreen()) size = size.boundedTo(screen->availableGeometry().size());
  window.resize(size);
  // Too large for the screen: a window manager fits it, its frame included.
  size == window.sizeHint() ? window.show() : window.showMaximized();
  return app.exec();
}
