#pragma once
// The panel's runtime: the project's runtime (lifecycle/project_runtime.h) on the Qt host, with the
// file watching that turns changed sheets and a changed variable file into events on the GUI
// thread, and a signal for every view of the page when the element model may have changed. Nothing
// polls: the watchers and the operator's input drive everything, but for a choice of the operator
// that waits for the presets file, tried again every half second.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/archive.h"
#include "host/qt_host.h"
#include "lifecycle/project_runtime.h"

namespace qmv::panel {

class PanelRuntime : public QObject, public ProjectRuntime {
  Q_OBJECT

 public:
  // `headless`: message boxes go to standard error instead of waiting for an operator.
  explicit PanelRuntime(const RuntimeConfig& config, bool headless = false, QObject* parent = nullptr);
  ~PanelRuntime() override;

  QtHost& host() { return static_cast<QtHost&>(ProjectRuntime::host()); }

  // The archived shifts the shift-select dialog offers today, newest first.
  std::vector<ArchivedShift> archiveEntries() const;
  // Runs queued events until `done` or `ms` have passed (the file watchers' news comes later).
  bool waitFor(const std::function<bool()>& done, int ms);
  // Tells every view of the page (the window, the web view) that the operator's input may have
  // changed it.
  void notifyChanged() { emit changed(); }

 signals:
  // The element model may have changed: repaint.
  void changed();

 protected:
  void modelChanged() override { emit changed(); }
  void dataQueued() override;

 private:
  void watchData();
  void onDataFolderChanged();
  void onVariablesChanged();

  QFileSystemWatcher dataWatcher_;
  QFileSystemWatcher variablesWatcher_;
  QTimer presetsRetry_;  // while an operator's choice waits for the presets file
  bool dispatchQueued_ = false;
  bool lookQueued_ = false;  // at the data folder's files
};

}  // namespace qmv::panel
