#include "host/panel_runtime.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include "host/panel_faults.h"

namespace qmv::panel {

namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

PanelRuntime::PanelRuntime(const RuntimeConfig& config, bool headless, QObject* parent)
    : QObject(parent), ProjectRuntime(config, [headless](const fs::path& project) {
        return std::make_unique<QtHost>(project, headless);
      }) {
  for (const std::string& part : refused()) reportPanelFault("refused", part);
  // The control lets pending events run so that what it changed is drawn before it goes on.
  host().setBeforeProcessing([this] { emit changed(); });
  watchData();
  connect(&dataWatcher_, &QFileSystemWatcher::directoryChanged, this, &PanelRuntime::onDataFolderChanged);
  connect(&dataWatcher_, &QFileSystemWatcher::fileChanged, this, &PanelRuntime::onDataFolderChanged);
  // The folder is watched too, since a file rewritten by rename drops out of the file watch.
  variablesWatcher_.addPath(qpath(project() / "hmi_variables.txt"));
  variablesWatcher_.addPath(qpath(project()));
  connect(&variablesWatcher_, &QFileSystemWatcher::fileChanged, this, &PanelRuntime::onVariablesChanged);
  connect(&variablesWatcher_, &QFileSystemWatcher::directoryChanged, this, &PanelRuntime::onVariablesChanged);
  // Saving the presets never waits for their file: a choice it cannot take yet is tried again.
  presetsRetry_.setInterval(500);
  connect(&presetsRetry_, &QTimer::timeout, this, [this] {
    if (!presetsWaiting(control())) return;
    retryPresets(control());
    emit changed();
  });
  presetsRetry_.start();
}

// Terminating may run events that reach the runtime: it ends while the watchers are still there.
PanelRuntime::~PanelRuntime() {
  presetsRetry_.stop();
  terminate();
}

void PanelRuntime::dataQueued() {
  if (dispatchQueued_) return;
  dispatchQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    dispatchQueued_ = false;
    deliverQueued();
  });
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
