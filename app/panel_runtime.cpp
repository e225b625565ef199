#include "panel_runtime.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include "panel_faults.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/reporter.h"

namespace qmv::panel {

namespace fs = std::filesystem;

namespace {

fs::path absolutePath(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal();
}

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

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

PanelRuntime::PanelRuntime(const RuntimeConfig& config, QObject* parent)
    : QObject(parent),
      project_(absolutePath(config.project)),
      host_(project_, config.headless),
      files_(project_),
      variables_(inProject(project_ / "hmi_variables.txt", project_)),
      paths_(project_),
      library_(inProject(project_ / "Data", project_), project_),
      logFile_(config.logFile ? *config.logFile : inProject(project_ / "log" / "qmv-errors.log", project_)),
      resolution_(config.resolution) {
  files_.setDriveRoot('C', config.driveC.value_or(project_ / "drive_c"));
  files_.setDriveRoot('D', config.driveD.value_or(project_ / "drive_d"));
  if (const fs::path texts = inProject(project_ / "texts", project_); !texts.empty())
    texts_.loadFolder(texts);
  // The panel's resolution is the HMI's to give; a command-line choice stands in for it.
  if (resolution_)
    variables_.pin("parameter<.aufloesung>", Value::i16(static_cast<std::int16_t>(*resolution_)));

  library_.wakeUp = [this] {
    pending_ = true;
    if (dispatchQueued_) return;
    dispatchQueued_ = true;
    QTimer::singleShot(0, this, [this] { dispatch(); });
  };

  const fs::path log = logFile_;
  platform_ = std::make_unique<Platform>(Platform{host_, files_, variables_, paths_, texts_, library_,
                                                  [log] { return std::make_unique<LogReporter>(log); }});
  process_ = std::make_unique<Process>(*platform_);
  control_ = std::make_unique<Control>(*process_);

  watchData();
  connect(&dataWatcher_, &QFileSystemWatcher::directoryChanged, this, &PanelRuntime::onDataFolderChanged);
  connect(&dataWatcher_, &QFileSystemWatcher::fileChanged, this, &PanelRuntime::onDataFolderChanged);
  // The folder is watched too, since a file rewritten by rename drops out of the file watch.
  variablesWatcher_.addPath(qpath(project_ / "hmi_variables.txt"));
  variablesWatcher_.addPath(qpath(project_));
  connect(&variablesWatcher_, &QFileSystemWatcher::fileChanged, this, &PanelRuntime::onVariablesChanged);
  connect(&variablesWatcher_, &QFileSystemWatcher::directoryChanged, this, &PanelRuntime::onVariablesChanged);
}

PanelRuntime::~PanelRuntime() {
  terminate();
  // The control's data objects belong to the library: the control goes first.
  control_.reset();
  library_.wakeUp = nullptr;
}

void PanelRuntime::start() {
  initializeControl(*control_);
  emit changed();
}

void PanelRuntime::show() {
  showControl(*control_);
  emit changed();
}

void PanelRuntime::resize() {
  resizeControl(*control_);
  emit changed();
}

void PanelRuntime::terminate() {
  if (terminated_) return;
  terminated_ = true;
  terminateControl(*control_);
}

void PanelRuntime::settle() {
  // Each round may queue more: a new connection announces its first data, a fetch may reconnect.
  for (int round = 0; round < 100; ++round) {
    QCoreApplication::processEvents();
    if (!pending_) break;
    pending_ = false;
    ++deliveries_;
    library_.dispatchPending();
  }
  QCoreApplication::processEvents();
  emit changed();
}

void PanelRuntime::dispatch() {
  dispatchQueued_ = false;
  pending_ = false;
  ++deliveries_;
  library_.dispatchPending();
  emit changed();
}

void PanelRuntime::watchData() {
  const QString folder = qpath(library_.dataFolder());
  if (QFileInfo(folder).isDir() && !dataWatcher_.directories().contains(folder)) dataWatcher_.addPath(folder);
  const QStringList watched = dataWatcher_.files();
  QStringList add;
  for (const QFileInfo& f :
       QDir(folder).entryInfoList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files))
    if (!watched.contains(f.absoluteFilePath())) add << f.absoluteFilePath();
  if (!add.isEmpty()) dataWatcher_.addPaths(add);
}

void PanelRuntime::onDataFolderChanged() {
  // An atomic rewrite (new file, rename over the old one) ends the watch of the old file: watch the
  // new one again.
  watchData();
  library_.filesChanged();
}

void PanelRuntime::onVariablesChanged() {
  const QString file = qpath(project_ / "hmi_variables.txt");
  if (!variablesWatcher_.files().contains(file) && QFileInfo::exists(file)) variablesWatcher_.addPath(file);
  variables_.reload();
  emit changed();
}

std::vector<ArchivedShift> PanelRuntime::archiveEntries() const {
  const QDate today = QDate::currentDate();
  return archivedShifts(*control_, CivilDate{today.year(), today.month(), today.day()});
}

bool PanelRuntime::waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

}  // namespace qmv::panel
