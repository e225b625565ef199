#include "panel_runtime.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

namespace qmv::panel {

namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

PanelRuntime::PanelRuntime(const RuntimeConfig& config, QObject* parent)
    : PanelRuntime(std::make_unique<ControlCore>(config), parent) {}

PanelRuntime::PanelRuntime(std::unique_ptr<ControlCore> core, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
  core_->onPending([this] { queueDispatch(); });
  watchData();
  connect(&dataWatcher_, &QFileSystemWatcher::directoryChanged, this, &PanelRuntime::onDataFolderChanged);
  connect(&dataWatcher_, &QFileSystemWatcher::fileChanged, this, &PanelRuntime::onDataFolderChanged);
  // The folder is watched too, since a file rewritten by rename drops out of the file watch.
  const fs::path variables = project() / "hmi_variables.txt";
  variablesWatcher_.addPath(qpath(variables));
  variablesWatcher_.addPath(qpath(project()));
  connect(&variablesWatcher_, &QFileSystemWatcher::fileChanged, this, &PanelRuntime::onVariablesChanged);
  connect(&variablesWatcher_, &QFileSystemWatcher::directoryChanged, this, &PanelRuntime::onVariablesChanged);

  // A core made earlier read its files before anything watched them: what changed since is news.
  std::error_code ec;
  if (const fs::file_time_type written = fs::last_write_time(variables, ec);
      !ec && written >= core_->madeAt())
    core_->variables().reload();
  library().filesChanged();
  if (core_->pending()) queueDispatch();
  host().holdBack(false);
}

PanelRuntime::~PanelRuntime() {
  // Terminating may run events that reach the core: it ends while the core is still there.
  terminate();
  core_.reset();
}

void PanelRuntime::start() {
  core_->start();
  emit changed();
}

void PanelRuntime::show() {
  core_->show();
  emit changed();
}

void PanelRuntime::resize() {
  core_->resize();
  emit changed();
}

void PanelRuntime::terminate() { core_->terminate(); }

void PanelRuntime::settle() {
  // Each round may queue more: a new connection announces its first data, a fetch may reconnect.
  for (int round = 0; round < 100; ++round) {
    QCoreApplication::processEvents();
    if (!core_->deliverQueued()) break;
    ++deliveries_;
  }
  QCoreApplication::processEvents();
  emit changed();
}

void PanelRuntime::queueDispatch() {
  if (dispatchQueued_) return;
  dispatchQueued_ = true;
  QTimer::singleShot(0, this, [this] { dispatch(); });
}

void PanelRuntime::dispatch() {
  dispatchQueued_ = false;
  if (!core_->deliverQueued()) return;
  ++deliveries_;
  emit changed();
}

void PanelRuntime::watchData() {
  const QString folder = qpath(library().dataFolder());
  if (QFileInfo(folder).isDir() && !dataWatcher_.directories().contains(folder)) dataWatcher_.addPath(folder);
  const QStringList watched = dataWatcher_.files();
  QStringList add;
  for (const QFileInfo& f :
       QDir(folder).entryInfoList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files))
    if (!watched.contains(f.absoluteFilePath())) add << f.absoluteFilePath();
  if (!add.isEmpty()) dataWatcher_.addPaths(add);
}

void PanelRuntime::onDataFolderChanged() {
  // A sheet renamed over tells twice, by its folder and by its file: one look at the files for
  // both, since a second look at a sheet written just now reads it again to compare.
  if (lookQueued_) return;
  lookQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    lookQueued_ = false;
    // An atomic rewrite (new file, rename over the old one) ends the watch of the old file: watch
    // the new one again.
    watchData();
    library().filesChanged();
  });
}

void PanelRuntime::onVariablesChanged() {
  const QString file = qpath(project() / "hmi_variables.txt");
  if (!variablesWatcher_.files().contains(file) && QFileInfo::exists(file)) variablesWatcher_.addPath(file);
  variables().reload();
  emit changed();
}

std::vector<ArchivedShift> PanelRuntime::archiveEntries() const {
  const QDate today = QDate::currentDate();
  return archivedShifts(control(), CivilDate{today.year(), today.month(), today.day()});
}

bool PanelRuntime::waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

}  // namespace qmv::panel
