#pragma once
// The data-collection library over CSV sheets: a source name designates the sheet
// "<data folder>/<source>.csv" (matched without regard to case); a data item is
// source + "!" + ranges ("B15", "B41-D296"). The library has no threads or timers: the host calls
// filesChanged() when files may have changed (its file watcher) and dispatchPending() on its own
// thread to raise the queued OnNewData events; wakeUp tells the host that events are queued.
//
// Sheet format: one line per row (row 1 first), cells separated by ",", a cell in double quotes
// may hold commas and doubled quotes. A cell reads as a number ("12", "-3.5", "1e3"), a date
// "YYYY-MM-DD", a time "hh:mm:ss" (a fraction of a day), both "YYYY-MM-DD hh:mm:ss", or text;
// an empty cell is an empty element.

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/datalib/data_object.h"

namespace qmv::datalib {

class SheetLibrary : public Library {
 public:
  explicit SheetLibrary(std::filesystem::path dataFolder);
  ~SheetLibrary() override;

  std::unique_ptr<DataObject> create() override;

  // Re-checks every connected sheet and queues OnNewData for those that changed.
  void filesChanged();
  // Raises the queued events, on the caller's (the host's) thread.
  void dispatchPending();
  // Called whenever an event gets queued, so that the host can schedule dispatchPending().
  std::function<void()> wakeUp;

  const std::filesystem::path& dataFolder() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qmv::datalib
