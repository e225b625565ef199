#pragma once
// The panel's runtime: one ControlCore (the control on the platform pieces of one panel project)
// and the file watching that turns changed sheets and a changed variable file into events on the
// GUI thread. Nothing polls: the watchers and the operator's input drive everything.

#include <QFileSystemWatcher>
#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "control_core.h"
#include "panel_painter.h"

namespace qmv::panel {

class PanelRuntime : public QObject {
  Q_OBJECT

 public:
  explicit PanelRuntime(const RuntimeConfig& config, QObject* parent = nullptr);
  // Takes over a core made elsewhere (startEarly), started and shown or not: what it held back
  // now shows, and a sheet changed since it was read is read again.
  explicit PanelRuntime(std::unique_ptr<ControlCore> core, QObject* parent = nullptr);
  ~PanelRuntime() override;

  // The host's side of the control's life (lifecycle/lifecycle.h): created for the panel's
  // resolution, shown (its data connected), resized, terminated (at the latest on destruction).
  void start();
  void show();
  void resize();
  void terminate();
  // Runs queued data events and pending Qt events until none are left (headless renders).
  void settle();

  Control& control() { return core_->control(); }
  const Control& control() const { return core_->control(); }
  QtHost& host() { return core_->host(); }
  hmi::Texts& texts() { return core_->texts(); }
  hmi::Variables& variables() { return core_->variables(); }
  const hmi::PathResolver& paths() const { return core_->paths(); }
  datalib::SheetLibrary& library() { return core_->library(); }
  const std::filesystem::path& project() const { return core_->project(); }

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
  void queueDispatch();
  void dispatch();
  void watchData();
  void onDataFolderChanged();
  void onVariablesChanged();

  std::unique_ptr<ControlCore> core_;
  QFileSystemWatcher dataWatcher_;
  QFileSystemWatcher variablesWatcher_;
  bool dispatchQueued_ = false;
  bool lookQueued_ = false;  // at the data folder's files
  std::uint64_t deliveries_ = 0;
};

}  // namespace qmv::panel
