#pragma once
// The one place that puts a panel project's platform pieces together: files with the drive roots,
// the HMI variables, the path resolver, the texts, the sheet library and the error log, each
// confined to the project, then Platform, Process and Control on them. The panel, qmv-export and
// the embeddable widget all run the control through this, with a Host of their own.
//
//   start      the host creates the control: events wired, start-up for the panel's resolution
//   show       the host shows it: the selected shift's data connected
//   resize     the host changed its size
//   terminate  once; at the latest on destruction
//   settle     queued data delivered (and the host's pending events run) until the control is idle
//
// One thread runs all of it: the host's, which also delivers the data events.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "lifecycle/row_trend.h"
#include "platform/datalib/sheet_library.h"
#include "platform/files.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "platform/host.h"

namespace qmv {

struct RuntimeConfig {
  std::filesystem::path project;
  std::optional<int> resolution;                 // overrides "parameter<.aufloesung>"
  std::string language;                          // empty: the project's default
  std::optional<std::filesystem::path> driveC;   // default <project>/drive_c
  std::optional<std::filesystem::path> driveD;   // default <project>/drive_d
  std::optional<std::filesystem::path> logFile;  // default <project>/log/qmv-errors.log
};

class ProjectRuntime {
 public:
  // Makes the host for the project's absolute folder.
  using HostMaker = std::function<std::unique_ptr<Host>(const std::filesystem::path& project)>;

  ProjectRuntime(const RuntimeConfig& config, const HostMaker& makeHost);
  virtual ~ProjectRuntime();
  ProjectRuntime(const ProjectRuntime&) = delete;
  ProjectRuntime& operator=(const ProjectRuntime&) = delete;

  void start();
  void show();
  void resize();
  void terminate();
  void settle();

  // Delivers the data events the sheet library queued, if any; whether it did. Delivering may
  // queue more: a new connection announces its first data, a fetch may reconnect.
  bool deliverQueued();
  bool pending() const { return pending_; }
  // How many rounds of data events were delivered to the control so far.
  std::uint64_t deliveries() const { return deliveries_; }

  Control& control() { return *control_; }
  const Control& control() const { return *control_; }
  Host& host() { return *host_; }
  hmi::Texts& texts() { return texts_; }
  const hmi::Texts& texts() const { return texts_; }
  hmi::Variables& variables() { return *variables_; }
  const hmi::PathResolver& paths() const { return paths_; }
  datalib::SheetLibrary& library() { return *library_; }
  const std::filesystem::path& project() const { return project_; }
  // Each row's trend, while the component's INI file switches it on (read when the control is
  // shown); none while it is off.
  std::optional<RowTrends> trendRows();
  TrendView* trend() { return trend_.get(); }

  // The parts of the project refused because they lead out of it, each said once by the host.
  const std::vector<std::string>& refused() const { return refused_; }

 protected:
  // The element model may have changed (after each verb and each delivery): the host repaints.
  virtual void modelChanged() {}
  // The library has queued data events: the host schedules deliverQueued() on its thread.
  virtual void dataQueued() {}

 private:
  std::filesystem::path inProject(const std::filesystem::path& part);

  std::filesystem::path project_;
  std::vector<std::string> refused_;
  std::unique_ptr<Host> host_;
  Files files_;
  hmi::PathResolver paths_;
  hmi::Texts texts_;
  std::optional<hmi::Variables> variables_;
  std::optional<datalib::SheetLibrary> library_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Process> process_;
  std::unique_ptr<Control> control_;
  bool started_ = false;
  bool terminated_ = false;
  bool pending_ = false;
  std::uint64_t deliveries_ = 0;
  std::unique_ptr<TrendView> trend_;  // its sheets' objects go before the library
};

}  // namespace qmv
