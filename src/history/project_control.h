#pragma once
// A control of one machine of a panel project, run headless on the project's runtime, for the
// history: it reads archived shifts the way the panel shows them and lays a range's sums out as
// the panel would order them. The operator's presets are read, never written; the HMI variables
// it writes stay in its own process.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/table_rows.h"
#include "history/store.h"
#include "lifecycle/project_runtime.h"

namespace qmv::history {

// The machines the project's HMI has (its designations "parameter<.maschinenbez_N>", N from 1).
std::vector<std::string> projectMachines(const std::filesystem::path& project);

class ProjectControl {
 public:
  // `machine`: a designation ("M1") or a number ("1"); empty for the panel's current machine. The
  // runtime error names a machine the project does not have.
  // `presetsWait`: how long a presets file another program holds is waited for (a tool waits a
  // little; the panel's reader, on the GUI thread, never: the table it reads does not depend on
  // the presets). `program` names the messages on standard error.
  ProjectControl(const std::filesystem::path& project, const std::string& machine,
                 const std::string& language = {},
                 std::chrono::milliseconds presetsWait = std::chrono::seconds(3),
                 const std::string& program = "qmv-history");
  ~ProjectControl();
  ProjectControl(const ProjectControl&) = delete;
  ProjectControl& operator=(const ProjectControl&) = delete;

  const std::string& machine() const { return machine_; }
  ProjectRuntime& runtime() { return *runtime_; }

  // The history's key of an archived shift of this machine.
  ShiftKey keyOf(const ArchivedShift& shift) const;
  // Every archived shift of the machine the data folder holds, newest first.
  std::vector<ArchivedShift> archived();
  // The three tables of an archived shift as the control reads them. A table that cannot be read
  // (no valid data) leaves its mode out of `modes`, and says why in `problem`.
  ShiftRecord read(const ArchivedShift& shift, std::string& problem);
  // One step of that: the record begun (mode 1) or added to (modes 2, 3) with the table of `mode`,
  // so that a host reads a shift in short steps between its other events.
  void readMode(const ArchivedShift& shift, int mode, ShiftRecord& record, std::string& problem);
  // The range's sums as the table of `mode` (the operator's mode when 0), ordered and figured as the
  // panel would show a shift that held them.
  TableRows rangeRows(const RangeSums& sums, int mode);
  // The mode a query without one shows: the operator's.
  int operatorMode() const;

 private:
  std::unique_ptr<ProjectRuntime> runtime_;
  std::string machine_;
};

}  // namespace qmv::history
