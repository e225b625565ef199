/*
 * Copies a project's archived shifts into the store in two passes: the first lists the shifts of
 * each machine, the second stores or skips them. Listing first gives options.progress a fixed
 * total from its first call. A machine whose listing throws a std::runtime_error becomes a problem
 * and the others go on; the second pass catches nothing, so an exception there ends the ingest.
 */
#include "history/ingest.h"

#include <memory>
#include <stdexcept>

#include "history/project_control.h"

namespace qmv::history {

IngestResult ingestArchive(const std::filesystem::path& project, Store& store, const IngestOptions& options) {
  IngestResult result;
  struct Machine {
    std::unique_ptr<ProjectControl> control;
    std::vector<ArchivedShift> shifts;
  };
  std::vector<Machine> machines;
  for (const std::string& designation : projectMachines(project)) {
    try {
      Machine m{std::make_unique<ProjectControl>(project, designation), {}};
      m.shifts = m.control->archived();
      result.total += static_cast<int>(m.shifts.size());
      machines.push_back(std::move(m));
    } catch (const std::runtime_error& e) {
      result.problems.push_back(designation + ": " + e.what());
    }
  }
  int done = 0;
  for (Machine& m : machines) {
    // Oldest first, so that a run cut off has stored a closed stretch of days.
    for (auto it = m.shifts.rbegin(); it != m.shifts.rend(); ++it) {
      std::string problem;
      ShiftRecord record;
      const bool skip = !options.replace && store.holdsShift(m.control->keyOf(*it));
      if (skip) {
        ++result.held;
      } else {
        record = m.control->read(*it, problem);
        // A record without modes is not stored, but its problem is still reported; one with modes
        // is stored even when a problem came with it.
        if (record.modes != 0) {
          store.storeShift(record);
          ++result.stored;
        }
        if (!problem.empty()) result.problems.push_back(record.source + ": " + problem);
      }
      if (options.progress) options.progress(++done, result.total);
    }
  }
  return result;
}

}  // namespace qmv::history
