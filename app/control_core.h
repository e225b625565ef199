#pragma once
// The control of one panel project with the platform pieces under it (files, HMI variables, path
// resolver, texts, the sheet library, the error log) and no Qt object of its own.
//
// Creating and showing the control reads and parses its configuration, texts, pictures and sheets:
// work that needs no Qt application. `startEarly` does it on a thread of its own while the
// application is made, which takes longer, so that the panel's first page comes that much sooner.
// Until the panel adopts the core (PanelRuntime), the host holds its message boxes back and lets no
// events run: there is no event loop to run them and no operator to see them yet.

#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "lifecycle/lifecycle.h"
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

class ControlCore {
 public:
  explicit ControlCore(const RuntimeConfig& config);
  ~ControlCore();
  ControlCore(const ControlCore&) = delete;
  ControlCore& operator=(const ControlCore&) = delete;

  // The host's side of the control's life (lifecycle/lifecycle.h).
  void start();
  void show();
  void resize();
  void terminate();
  // Delivers the data events the sheet library queued, if any; whether it did. Delivering may
  // queue more: a new connection announces its first data, a fetch may reconnect.
  bool deliverQueued();
  // Whether the library has queued data events since they were last delivered.
  bool pending() const { return pending_; }

  Control& control() { return *control_; }
  const Control& control() const { return *control_; }
  QtHost& host() { return host_; }
  hmi::Texts& texts() { return texts_; }
  hmi::Variables& variables() { return variables_; }
  const hmi::PathResolver& paths() const { return paths_; }
  datalib::SheetLibrary& library() { return library_; }
  const std::filesystem::path& project() const { return project_; }
  // When the core began to read the project's files: a file written since may not be seen.
  std::filesystem::file_time_type madeAt() const { return madeAt_; }
  // Called, besides noting that data events wait, when the library has queued some.
  void onPending(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  std::filesystem::file_time_type madeAt_ = std::filesystem::file_time_type::clock::now();
  std::filesystem::path project_;
  QtHost host_;
  Files files_;
  hmi::Variables variables_;
  hmi::PathResolver paths_;
  hmi::Texts texts_;
  datalib::SheetLibrary library_;
  std::filesystem::path logFile_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Process> process_;
  std::unique_ptr<Control> control_;
  bool terminated_ = false;
  bool pending_ = false;
  std::function<void()> wake_;
};

// Builds, creates and shows the control of `config` on a thread of its own, its data delivered.
// To be called on the thread that then makes the Qt application, before it does.
std::future<std::unique_ptr<ControlCore>> startEarly(const RuntimeConfig& config);

}  // namespace qmv::panel
