// An integrator's own Qt application with one fault-statistics control in it, under a line of its
// own that shows the footer key last pressed.   usage: qmv-embed-example PROJECT_DIR
#include <qmv/panel/status_panel.h>

#include <QApplication>
#include <QLabel>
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
  auto* panel = new qmv::panel::StatusPanel(argv[1]);
  auto* line = new QLabel(QStringLiteral("Line 1"));
  layout->addWidget(panel);
  layout->addWidget(line);
  QObject::connect(panel, &qmv::panel::StatusPanel::footerKey, line,
                   [line](int code) { line->setNum(code); });
  QObject::connect(panel, &qmv::panel::StatusPanel::exitRequested, &app, &QApplication::quit);
  window.show();
  return app.exec();
}
