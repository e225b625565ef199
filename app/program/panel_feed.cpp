/*
 * Publishes the running shift's table in three modes whenever its message changes. A change in the
 * data folder (re)starts a short timer; when that fires, a round reads mode 1, then 2, then 3,
 * returning to the event loop between them. Each mode keeps its own reader and the last message
 * handed on, so an unchanged table costs a reading but no publishing. Changes noticed during a
 * round are remembered and start another one after it.
 */
#include "program/panel_feed.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <iostream>

#include "data/table_rows.h"
#include "feed/feed_json.h"
#include "lifecycle/reader_view.h"
#include "platform/fault.h"
#include "platform/value.h"

namespace qmv::panel {

namespace {

// Longer than the panel takes to read a changed sheet and draw it; short beside the feed's
// subscribers' needs. Sheets that keep changing wait no longer than the longest wait.
constexpr int kAfterPanelMs = 50;
constexpr int kLongestWaitMs = 500;

std::string hostName() {
  // The last byte stays zero, so a name cut off at 255 characters is still terminated.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "panel";
  return name;
}

std::string isoDate(const Value& serial) {
  const CivilDate d = civilFromSerial(toDouble(serial));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The shift's day and times as the reader's shift object delivered them.
feed::FeedShift shiftOf(const StatusView& v) {
  feed::FeedShift s;
  s.number = v.SelectedShift;
  // Date and times are converted apart, so a date that faults does not cost the shift its times.
  try {
    if (v.ShiftDateInvalid == 0 && !v.ShiftDate.isEmpty()) s.date = isoDate(v.ShiftDate);
  } catch (const Fault&) {
  }
  try {
    if (v.ShiftTimeInvalid == 0 && !v.ShiftStart.isEmpty()) {
      s.start = formatTimeOfDay(toDouble(v.ShiftStart));
      s.end = formatTimeOfDay(toDouble(v.ShiftEnd));
    }
  } catch (const Fault&) {
    // The start may already be set when the end faults; both are cleared so that half a pair is
    // never sent.
    s.start.reset();
    s.end.reset();
  }
  return s;
}

}  // namespace

PanelFeed::PanelFeed(PanelRuntime& runtime, FeedRequest request, QObject* parent)
    : QObject(parent), runtime_(runtime), request_(std::move(request)) {
  begin_.setSingleShot(true);
  begin_.setInterval(kAfterPanelMs);
  connect(&begin_, &QTimer::timeout, this, [this] {
    nextMode_ = 1;
    step();
  });
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&next_, &QTimer::timeout, this, &PanelFeed::step);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &PanelFeed::look);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &PanelFeed::look);
  watch();
  // The machine and the publisher must exist before a round can run. The look() after them starts
  // the first round without waiting for a sheet to change.
  begin();
  look();
}

PanelFeed::~PanelFeed() = default;

// The publisher of the panel's machine (which the control takes at its start, once).
void PanelFeed::begin() {
  machine_ = runtime_.control().view.MachinePrefix;
  feed::PublisherConfig config;
  config.broker = request_.broker;
  // The process id keeps two panels on one host apart: a broker drops the older connection when a
  // client id is used again.
  config.clientId =
      "qmv-panel-" + feed::topicLevel(machine_) + "-" + hostName() + "-" + std::to_string(::getpid());
  config.stateTopic = feed::stateTopic(request_.prefix, machine_);
  config.credentials = request_.credentials;
  config.caFile = request_.caFile;
  config.log = [](const std::string& line) { std::cerr << "qmv-panel: mqtt: " + line + "\n" << std::flush; };
  publisher_ = std::make_unique<feed::MqttPublisher>(std::move(config));
}

// The data folder and its sheets; a sheet rewritten by rename drops out of the watch and is
// watched again.
void PanelFeed::watch() {
  const QString folder = QString::fromStdString(runtime_.library().dataFolder().string());
  if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder)) watcher_.addPath(folder);
  const QStringList watched = watcher_.files();
  QStringList add;
  for (const QFileInfo& f :
       QDir(folder).entryInfoList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files))
    if (!watched.contains(f.absoluteFilePath())) add << f.absoluteFilePath();
  if (!add.isEmpty()) watcher_.addPaths(add);
}

void PanelFeed::look() {
  if (nextMode_ != 0) {
    again_ = true;
    return;
  }
  if (!begin_.isActive()) waiting_.start();
  // Each change restarts the quiet time until the longest wait is reached. With a change every 40
  // ms the last restart comes at 480 ms, the change at 520 ms is ignored, and the round begins at
  // about 530 ms.
  if (waiting_.elapsed() < kLongestWaitMs) begin_.start();
}

void PanelFeed::step() {
  // Replaced sheets are watched again before the first reading, so a later change to them is
  // noticed.
  if (nextMode_ == 1) watch();
  publish(nextMode_);
  if (++nextMode_ > 3) {
    nextMode_ = 0;
    // The mode is already 0 here, so look() starts the timer instead of only setting the flag
    // again.
    if (again_) look();
    again_ = false;
    return;
  }
  next_.start();
}

void PanelFeed::publish(int mode) {
  auto& reader = readers_[static_cast<std::size_t>(mode - 1)];
  try {
    if (!reader) {
      reader = std::make_unique<history::ProjectControl>(runtime_.project(), machine_, "",
                                                         std::chrono::milliseconds(0), "qmv-panel");
      switchView(reader->runtime().control(),
                 ViewChoice{.mode = static_cast<std::int16_t>(mode), .shift = 1, .archive = {}});
    } else {
      // A reader lives on between rounds and is only told that its files changed; building one is
      // left to the first round and to the round after a failure.
      reader->runtime().library().filesChanged();
    }
    reader->runtime().settle();
  } catch (const std::exception& e) {
    // Told once, not at every change of a sheet.
    if (problem_ != e.what())
      std::cerr << "qmv-panel: mqtt: the running shift of " << machine_ << " cannot be read: " << e.what()
                << '\n';
    problem_ = e.what();
    reader.reset();
    return;
  }
  problem_.clear();
  Control& c = reader->runtime().control();
  feed::FeedTable table{.machine = machine_, .shift = shiftOf(c.view), .rows = tableRows(c)};
  table.rows.modus = static_cast<std::int16_t>(mode);
  std::string message = feed::feedJson(table);
  // The last message outlives a failed reading, so a table that comes back unchanged is not sent
  // again.
  std::string& sent = sent_[static_cast<std::size_t>(mode - 1)];
  if (message == sent) return;
  sent = message;
  publisher_->offer(feed::tableTopic(request_.prefix, machine_, mode), std::move(message));
}

}  // namespace qmv::panel
