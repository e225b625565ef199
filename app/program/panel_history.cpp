#include "program/panel_history.h"

#include <iostream>

#include "history/sqlite_store.h"

namespace qmv::panel {

namespace {

constexpr int kQuietMs = 2000;
// A line that rewrites its running sheet more often than that would keep the folder from ever being
// quiet, and its ended shifts from the history while it runs: after this long the folder is looked
// at all the same (an archived sheet is not written for seconds).
constexpr int kLongestWaitMs = 6000;

std::string sourceOf(const Control& c, const ArchivedShift& a) {
  return archiveSourceName(c.view.Topic, c.view.MachinePrefix, a.selection);
}

std::unique_ptr<history::ShiftSender> senderTo(const history::DatabaseAddress& database,
                                               const std::filesystem::path& local) {
  if (!history::isPostgresUrl(database.url)) return nullptr;
  history::DatabaseAddress remote = database;
  // A panel waits less for a server that does not answer: it retries anyway.
  remote.connectTimeoutSeconds = 5;
  return std::make_unique<history::ShiftSender>(
      local, [remote] { return history::openStore(remote); }, history::shownDatabase(database.url),
      [](const std::string& line) { std::cerr << "qmv-panel: history: " + line + "\n"
                                              << std::flush; });
}

}  // namespace

PanelHistory::PanelHistory(PanelRuntime& runtime, const history::DatabaseAddress& database, QObject* parent)
    : QObject(parent),
      runtime_(runtime),
      sender_(senderTo(database, history::projectHistoryFile(runtime.project()))),
      writer_([this, file = database.url.empty() || sender_
                                ? history::projectHistoryFile(runtime.project())
                                : std::filesystem::path(database.url)]() -> std::unique_ptr<history::Store> {
        if (sender_) return std::make_unique<history::QueueingStore>(file, *sender_);
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        return std::make_unique<history::SqliteStore>(file);
      }) {
  for (const ArchivedShift& a : allArchivedShifts(runtime_.control()))
    known_.insert(sourceOf(runtime_.control(), a));
  watcher_.addPath(QString::fromStdString(runtime_.library().dataFolder().string()));
  settled_.setSingleShot(true);
  settled_.setInterval(kQuietMs);
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (!settled_.isActive()) waiting_.start();
    if (waiting_.elapsed() < kLongestWaitMs) settled_.start();
  });
  connect(&settled_, &QTimer::timeout, this, &PanelHistory::look);
  connect(&next_, &QTimer::timeout, this, &PanelHistory::step);
}

PanelHistory::~PanelHistory() {
  writer_.drain();
  sayFailures();
}

void PanelHistory::look() {
  const Control& c = runtime_.control();
  const std::vector<ArchivedShift> archived = allArchivedShifts(c);
  // Newest first there; the oldest new one is read first.
  for (auto a = archived.rbegin(); a != archived.rend(); ++a)
    if (known_.insert(sourceOf(c, *a)).second) pending_.push_back(*a);
  if (!pending_.empty() && !next_.isActive()) next_.start();
}

// One table of the oldest waiting shift; a finished shift goes to the writer.
void PanelHistory::step() {
  sayFailures();
  if (pending_.empty()) return;
  try {
    const std::string& machine = runtime_.control().view.MachinePrefix;
    if (!reader_ || reader_->machine() != machine)
      reader_ = std::make_unique<history::ProjectControl>(runtime_.project(), machine, "",
                                                          std::chrono::milliseconds(0), "qmv-panel");
    const ArchivedShift& shift = pending_.front();
    reader_->readMode(shift, nextMode_, record_, problem_);
  } catch (const std::exception& e) {
    problem_ = e.what();
    nextMode_ = 3;
  }
  if (++nextMode_ > 3) {
    if (!problem_.empty()) std::cerr << "qmv-panel: history: " << record_.source << ": " << problem_ << '\n';
    if (record_.modes != 0) writer_.store(std::move(record_));
    record_ = {};
    problem_.clear();
    nextMode_ = 1;
    pending_.pop_front();
  }
  if (!pending_.empty()) next_.start();
}

void PanelHistory::sayFailures() {
  for (const std::string& failure : writer_.takeFailures())
    std::cerr << "qmv-panel: history: not stored: " << failure << '\n';
}

}  // namespace qmv::panel
