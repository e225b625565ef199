#pragma once
// The panel's runtime: the platform pieces of one panel project (files, HMI variables, path
// resolver, texts, the sheet library, the error log), one Process and one Control on them, and the
// file watching that turns changed sheets and a changed variable file into events on the GUI
// thread. Nothing polls: the watchers and the operator's input drive everything.

#include <QFileSystemWatcher>
#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "panel_painter.h"
#include "platform/datalib/sheet_library.h"
#include "platform/files.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "qt_host.h"

namespace qmv::panel {

struct RuntimeConfig {
  std::filesystem::path project;
  std::optional<int> resolution;                 // overrides "parameter<.aufloesung>"
  std::optional<std::filesystem::path> driveC;   // default <project>/drive_c
  std::optional<std::filesystem::path> driveD;   // default <project>/drive_d
  std::optional<std::filesystem::path> logFile;  // default <project>/log/qmv-errors.log
  bool headless = false;
};

class PanelRuntime : public QObject {
  Q_OBJECT

 public:
  explicit PanelRuntime(const RuntimeConfig& config, QObject* parent = nullptr);
  ~PanelRuntime() override;

  // The host's side of the control's life (lifecycle/lifecycle.h): created for the panel's
  // resolution, shown (its data connected), resized, terminated (at the latest on destruction).
  void start();
  void show();
  void resize();
  void terminate();
  // Runs queued data events and pending Qt events until none are left (headless renders).
  void settle();

  Control& control() { return *control_; }
  const Control& control() const { return *control_; }
  QtHost& host() { return host_; }
  hmi::Texts& texts() { return texts_; }
  hmi::Variables& variables() { return variables_; }
  const hmi::PathResolver& paths() const { return paths_; }
  datalib::SheetLibrary& library() { return library_; }
  const std::filesystem::path& project() const { return project_; }

  // The archived shifts the shift-select dialog offers today, newest first.
  std::vector<ArchivedShift> archiveEntries() const;
  // Runs queued events until `done` or `ms` have passed (the file watchers' news comes later).
  bool waitFor(const std::function<bool()>& done, int ms);
  // How many rounds of data events were delivered to the control so far.
  std::uint64_t deliveries() const { return deliveries_; }
  // Tells every view of the page (the window, the web view) that the operator's input may have
  // changed it.
  void notifyChanged() { emit changed(); }

 signals:
  // The element model may have changed: repaint.
  void changed();

 private:
  void dispatch();
  void watchData();
  void onDataFolderChanged();
  void onVariablesChanged();

  std::filesystem::path project_;
  QtHost host_;
  Files files_;
  hmi::Variables variables_;
  hmi::PathResolver paths_;
  hmi::Texts texts_;
  datalib::SheetLibrary library_;
  std::filesystem::path logFile_;
  std::optional<int> resolution_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Process> process_;
  std::unique_ptr<Control> control_;
  bool terminated_ = false;

  QFileSystemWatcher dataWatcher_;
  QFileSystemWatcher variablesWatcher_;
  bool dispatchQueued_ = false;
  bool pending_ = false;
  std::uint64_t deliveries_ = 0;
};

}  // namespace qmv::panel
