#pragma once
// The panel's shift history: each shift that ends while the panel runs (its archived sheet appears
// in the data folder) goes into the project's history (drive_d/history.sqlite), off the operator's
// path. On the GUI thread, in steps of one table each between the other events, a control of its
// own (headless, on a runtime of its own: never the panel's control) reads the shift as the panel
// would show it; the finished record, a plain value, goes to the history's writer thread, which
// does nothing but store it. Shifts archived before the panel started are qmv-history ingest's.
// With the plant's database (--database postgresql://...) the shift is stored and queued in the
// project's history all the same, and the history's sender (history/shift_sender.h), a thread of
// its own, sends it on whenever the database is reachable: the operator never waits for it.

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "data/archive.h"
#include "history/history_writer.h"
#include "history/open_store.h"
#include "history/project_control.h"
#include "history/shift_sender.h"
#include "host/panel_runtime.h"

namespace qmv::panel {

class PanelHistory : public QObject {
 public:
  // `database` empty: the project's history file alone.
  PanelHistory(PanelRuntime& runtime, const history::DatabaseAddress& database, QObject* parent = nullptr);
  ~PanelHistory() override;

  // Shifts stored so far (for the tests).
  int stored() const { return writer_.stored(); }

 private:
  void look();
  void step();
  void sayFailures();

  PanelRuntime& runtime_;
  std::set<std::string> known_;  // archived sheets seen, by source name
  std::deque<ArchivedShift> pending_;
  std::unique_ptr<history::ProjectControl> reader_;
  history::ShiftRecord record_;
  std::string problem_;
  int nextMode_ = 1;
  std::unique_ptr<history::ShiftSender> sender_;  // before the writer, which wakes it
  history::HistoryWriter writer_;
  QFileSystemWatcher watcher_;
  QTimer settled_;         // the folder quiet for a moment: the new sheet is written whole
  QTimer next_;            // the next step, after the events waiting
  QElapsedTimer waiting_;  // since the first change the folder has not been looked at after
};

}  // namespace qmv::panel
