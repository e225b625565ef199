// qmv-make-pictures: draws the key, background and footer pictures of a panel project.

#include <QGuiApplication>
#include <iostream>

#include "picture_set.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qmv-make-pictures PROJECT_DIR\n";
    return 2;
  }
  // Drawing needs fonts but no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString error;
  if (!qmv::pictures::writeAll(QString::fromLocal8Bit(argv[1]), &error)) {
    std::cerr << "qmv-make-pictures: " << error.toStdString() << '\n';
    return 1;
  }
  return 0;
}
