#include "control_core.h"

#include <QThread>

#include "panel_faults.h"
#include "platform/fault.h"
#include "platform/reporter.h"

namespace qmv::panel {

namespace fs = std::filesystem;

namespace {

fs::path absolutePath(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal();
}

// `part` of the project when what it leads to stays in the project; otherwise the panel says so
// and uses none (no texts, no variables, no sheets, the log on standard error only).
fs::path inProject(const fs::path& part, const fs::path& project) {
  try {
    return Files::confined(part, {project});
  } catch (const Fault& fault) {
    reportPanelFault("refused", fault);
    return {};
  }
}

}  // namespace

ControlCore::ControlCore(const RuntimeConfig& config)
    : project_(absolutePath(config.project)),
      host_(project_, config.headless),
      files_(project_),
      variables_(inProject(project_ / "hmi_variables.txt", project_)),
      paths_(project_),
      library_(inProject(project_ / "Data", project_), project_),
      logFile_(config.logFile ? *config.logFile : inProject(project_ / "log" / "qmv-errors.log", project_)) {
  files_.setDriveRoot('C', config.driveC.value_or(project_ / "drive_c"));
  files_.setDriveRoot('D', config.driveD.value_or(project_ / "drive_d"));
  if (const fs::path texts = inProject(project_ / "texts", project_); !texts.empty())
    texts_.loadFolder(texts);
  // The panel's resolution is the HMI's to give; a command-line choice stands in for it.
  if (config.resolution)
    variables_.pin("parameter<.aufloesung>", Value::i16(static_cast<std::int16_t>(*config.resolution)));

  library_.wakeUp = [this] {
    pending_ = true;
    if (wake_) wake_();
  };
  const fs::path log = logFile_;
  platform_ = std::make_unique<Platform>(Platform{host_, files_, variables_, paths_, texts_, library_,
                                                  [log] { return std::make_unique<LogReporter>(log); }});
  process_ = std::make_unique<Process>(*platform_);
  control_ = std::make_unique<Control>(*process_);
}

ControlCore::~ControlCore() {
  terminate();
  // The control's data objects belong to the library: the control goes first.
  control_.reset();
  library_.wakeUp = nullptr;
}

void ControlCore::start() { initializeControl(*control_); }

void ControlCore::show() { showControl(*control_); }

void ControlCore::resize() { resizeControl(*control_); }

void ControlCore::terminate() {
  if (terminated_) return;
  terminated_ = true;
  terminateControl(*control_);
}

bool ControlCore::deliverQueued() {
  if (!pending_) return false;
  pending_ = false;
  library_.dispatchPending();
  return true;
}

std::future<std::unique_ptr<ControlCore>> startEarly(const RuntimeConfig& config) {
  // Qt takes the first thread that uses it for its main thread: this one, not the helper.
  QThread::currentThread();
  return std::async(std::launch::async, [config] {
    auto core = std::make_unique<ControlCore>(config);
    core->host().holdBack(true);
    core->start();
    core->show();
    for (int round = 0; round < 100; ++round)
      if (!core->deliverQueued()) break;
    return core;
  });
}

}  // namespace qmv::panel
