#pragma once
// Shared pieces of the panel's tests: one QApplication per test program (offscreen), and a panel
// runtime on the real sample project that writes its presets and log into a temporary folder.

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <memory>

#include "host/panel_runtime.h"
#include "support/fake_platform.h"

namespace qmv::test {

inline void ensureApplication() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "qmv_tests_app";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own exit-time clean-up must not run after the application object's.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

inline std::filesystem::path sampleProject() {
  const char* source = std::getenv("QMV_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "sample";
}

// The sample project, read only: drive C and the log go to `temp`. `headless`: message boxes go to
// standard error; else they wait for the operator on the page.
inline std::unique_ptr<panel::PanelRuntime> sampleRuntime(const TempDir& temp, int resolution = 1280,
                                                          bool headless = true) {
  ensureApplication();
  RuntimeConfig config;
  config.project = sampleProject();
  config.resolution = resolution;
  config.driveC = temp.path() / "drive_c";
  config.logFile = temp.path() / "log" / "qmv-errors.log";
  // The TQmv file lives on drive C: bring the sample's along.
  std::filesystem::create_directories(temp.path() / "drive_c" / "TovinQMV");
  std::filesystem::copy_file(sampleProject() / "drive_c" / "TovinQMV" / "TQmv.ini",
                             temp.path() / "drive_c" / "TovinQMV" / "TQmv.ini",
                             std::filesystem::copy_options::overwrite_existing);
  return std::make_unique<panel::PanelRuntime>(config, headless);
}

}  // namespace qmv::test
