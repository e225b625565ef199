#include "lifecycle/project_runtime.h"

#include "platform/fault.h"
#include "platform/reporter.h"

namespace qmv {

namespace fs = std::filesystem;

namespace {

fs::path absolutePath(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal();
}

// Each round may queue more; a control that never comes to rest must not hang its host.
constexpr int kSettleRounds = 100;
constexpr std::chrono::milliseconds kLastSaveWait{3000};

}  // namespace

ProjectRuntime::ProjectRuntime(const RuntimeConfig& config, const HostMaker& makeHost)
    : project_(absolutePath(config.project)), host_(makeHost(project_)), files_(project_), paths_(project_) {
  files_.setDriveRoot('C', config.driveC.value_or(project_ / "drive_c"));
  files_.setDriveRoot('D', config.driveD.value_or(project_ / "drive_d"));
  variables_.emplace(inProject(project_ / "hmi_variables.txt"));
  library_.emplace(inProject(project_ / "Data"), project_);
  if (const fs::path texts = inProject(project_ / "texts"); !texts.empty()) texts_.loadFolder(texts);
  if (!config.language.empty()) texts_.setLanguage(config.language);
  // The panel's resolution is the HMI's to give; a command-line choice stands in for it.
  if (config.resolution)
    variables_->pin("parameter<.aufloesung>", Value::i16(static_cast<std::int16_t>(*config.resolution)));

  library_->wakeUp = [this] {
    pending_ = true;
    dataQueued();
  };
  const fs::path log = config.logFile ? *config.logFile : inProject(project_ / "log" / "qmv-errors.log");
  platform_ = std::make_unique<Platform>(Platform{*host_, files_, *variables_, paths_, texts_, *library_,
                                                  [log] { return std::make_unique<LogReporter>(log); }});
  process_ = std::make_unique<Process>(*platform_);
  control_ = std::make_unique<Control>(*process_);
}

ProjectRuntime::~ProjectRuntime() {
  terminate();
  trend_.reset();
  // The control's data objects belong to the library: the control goes first.
  control_.reset();
  library_->wakeUp = nullptr;
}

// `part` of the project when what it leads to stays in the project; otherwise none of it is used
// (no texts, no variables, no sheets, the log on standard error only) and the host says so.
fs::path ProjectRuntime::inProject(const fs::path& part) {
  try {
    return Files::confined(part, {project_});
  } catch (const Fault& fault) {
    refused_.push_back(fault.description());
    return {};
  }
}

void ProjectRuntime::start() {
  started_ = true;
  initializeControl(*control_);
  modelChanged();
}

void ProjectRuntime::show() {
  showControl(*control_);
  if (!trend_ && trendSwitchedOn(*control_)) trend_ = std::make_unique<TrendView>();
  if (trend_) trend_->refresh(*control_, true);
  modelChanged();
}

void ProjectRuntime::resize() {
  resizeControl(*control_);
  modelChanged();
}

void ProjectRuntime::terminate() {
  if (!started_ || terminated_) return;
  terminated_ = true;
  // An operator's choice still waiting for the presets file is saved before the end: this once the
  // lock is waited for a while, since nobody presses any more.
  if (presetsWaiting(*control_)) {
    const std::chrono::milliseconds before = process_->ini.lockWait;
    process_->ini.lockWait = kLastSaveWait;
    retryPresets(*control_);
    process_->ini.lockWait = before;
  }
  terminateControl(*control_);
}

bool ProjectRuntime::deliverQueued() {
  if (!pending_) return false;
  pending_ = false;
  library_->dispatchPending();
  ++deliveries_;
  if (trend_) trend_->refresh(*control_, true);
  modelChanged();
  return true;
}

std::optional<RowTrends> ProjectRuntime::trendRows() {
  if (!trend_) return std::nullopt;
  return trend_->rows(*control_);
}

void ProjectRuntime::settle() {
  for (int round = 0; round < kSettleRounds; ++round) {
    host_->processPendingEvents();
    if (!deliverQueued()) break;
  }
  host_->processPendingEvents();
  modelChanged();
}

}  // namespace qmv
