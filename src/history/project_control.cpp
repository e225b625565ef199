/*
 * Runs a panel project's control without a screen, to turn archived shifts into history records
 * and range sums back into the panel's table. Construction resolves the machine, pins it in the
 * runtime's variables, then starts and shows the control. From then on reading a shift means
 * switching that one view to it, mode by mode, and copying the figures out, so calls share and
 * change the view's state. Range sums take the other way, filled into a table that the control's
 * own code orders.
 */
#include "history/project_control.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "lifecycle/headless_host.h"
#include "lifecycle/lifecycle.h"
#include "platform/fault.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "services/mode_table.h"
#include "table/table_values.h"

namespace qmv::history {

namespace fs = std::filesystem;

namespace {

// Read to find the panel's machine when none is named, and pinned by the constructor to the
// machine chosen.
constexpr const char* kCurrentMachine = "Ch-1.intern<.aktuelle_maschine>";

std::string designationVariable(int n) { return "parameter<.maschinenbez_" + std::to_string(n) + ">"; }

// The host factory captures the program name by value, so it does not depend on the caller's
// string.
std::unique_ptr<ProjectRuntime> makeRuntime(const fs::path& project, const std::string& language,
                                            const std::string& program = "qmv-history") {
  RuntimeConfig config;
  config.project = project;
  config.language = language;
  return std::make_unique<ProjectRuntime>(
      config, [program](const fs::path& root) { return std::make_unique<HeadlessHost>(root, program); });
}

// An unreadable count gives 0, so no machine is found by number or designation; a readable one is
// held to 0..99.
int machineCount(hmi::Variables& variables) {
  try {
    return std::clamp(static_cast<int>(toInt16(variables.ReadVariable("parameter<.maschinenanzahl>"))), 0,
                      99);
  } catch (const Fault&) {
    return 0;
  }
}

// The number of machine `machine` (a designation or a number); 0 when the project has none such.
int machineNumber(hmi::Variables& variables, const std::string& machine) {
  // Without a name the panel's current machine is taken as it stands, not checked against the
  // machine count; 1 when the variable cannot be read.
  if (machine.empty()) {
    try {
      return toInt16(variables.ReadVariable(kCurrentMachine));
    } catch (const Fault&) {
      return 1;
    }
  }
  const int count = machineCount(variables);
  // Text of digits only is taken as a number and never compared with designations. "2" and "02"
  // both mean machine 2; three digits or more give 0 without being converted, so stoi cannot
  // overflow.
  if (std::all_of(machine.begin(), machine.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    const int n = machine.size() <= 2 ? std::stoi(machine) : 0;
    return n >= 1 && n <= count ? n : 0;
  }
  // The lowest-numbered match wins, without regard to ASCII case; a designation that cannot be
  // read is passed over.
  for (int n = 1; n <= count; ++n) {
    try {
      if (equalsIgnoringAsciiCase(toText(variables.ReadVariable(designationVariable(n))), machine)) return n;
    } catch (const Fault&) {
    }
  }
  return 0;
}

// Zero-padded to year, month, day, so that comparing the texts orders them by date, as the store's
// range queries need.
std::string isoDate(const ArchivedShift& a) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", a.year, a.month, a.day);
  return text;
}

}  // namespace

// The runtime is only built here, not started: variables and the mapped ini file are all that is
// read. A machine whose designation cannot be read is left out.
std::vector<std::string> projectMachines(const fs::path& project) {
  const auto runtime = makeRuntime(project, {});
  const fs::path plant = runtime->control().process.platform.files.map("C:\\TovinQMV\\TQmv.ini");
  std::vector<std::string> machines;
  const int count = machineCount(runtime->variables());
  for (int n = 1; n <= count; ++n) {
    // A machine without a topic has no sheets the control could name.
    std::string topic;
    GetPrivateProfileStringA("M0" + std::to_string(n), "Topic", "", topic, 255, plant);
    if (topic.empty()) continue;
    try {
      machines.push_back(toText(runtime->variables().ReadVariable(designationVariable(n))));
    } catch (const Fault&) {
    }
  }
  return machines;
}

ProjectControl::ProjectControl(const fs::path& project, const std::string& machine,
                               const std::string& language, std::chrono::milliseconds presetsWait,
                               const std::string& program)
    : runtime_(makeRuntime(project, language, program)) {
  // Must come before the pin below, because an empty `machine` is resolved by reading the very
  // variable that gets pinned.
  const int n = machineNumber(runtime_->variables(), machine);
  if (n == 0) throw std::runtime_error("the project has no machine " + machine);
  // This control's machine, whatever the panel's is: the variable is pinned in this process only.
  runtime_->variables().pin(kCurrentMachine, Value::i16(static_cast<std::int16_t>(n)));
  runtime_->control().process.ini.lockWait = presetsWait;
  runtime_->start();
  // Shown as the panel shows it (the operator's shift), so that every later switch is a shift
  // change of a connected control.
  runtime_->show();
  runtime_->settle();
  // The designation as the view holds it, not the caller's argument, so "1" and the designation
  // itself lead to the same history keys.
  machine_ = runtime_->control().view.MachinePrefix;
  if (machine_.empty()) throw std::runtime_error("machine " + std::to_string(n) + " has no designation");
}

ProjectControl::~ProjectControl() = default;

// The view's present mode, which readMode() and rangeRows() may have switched.
int ProjectControl::operatorMode() const { return runtime_->control().view.Modus; }

ShiftKey ProjectControl::keyOf(const ArchivedShift& shift) const {
  return {machine_, isoDate(shift), shift.shift};
}

std::vector<ArchivedShift> ProjectControl::archived() { return allArchivedShifts(runtime_->control()); }

// Tries each mode even after one failed, so a record can hold some tables and `problem` the
// reasons for the others, joined by "; ".
ShiftRecord ProjectControl::read(const ArchivedShift& shift, std::string& problem) {
  ShiftRecord r;
  problem.clear();
  for (const Mode& mode : kModes) readMode(shift, mode.number, r, problem);
  return r;
}

void ProjectControl::readMode(const ArchivedShift& shift, int modus, ShiftRecord& r, std::string& problem) {
  Control& c = runtime_->control();
  const StatusView& v = c.view;
  const Mode* found = modeOf(static_cast<std::int16_t>(modus));
  if (!found) return;
  const Mode& mode = *found;
  // Set before anything can fail, so a record without a single table still carries its key and
  // source.
  r.key = keyOf(shift);
  r.source = archiveSourceName(v.Topic, v.MachinePrefix, shift.selection);
  const auto say = [&](const std::string& what) { problem += (problem.empty() ? "" : "; ") + what; };
  // Said for mode 1 only, so that reading all modes reports it once.
  if (v.ArchivMaxAgeInDays == 0) {
    // With the archive switched off the control reads no archived sheet at all.
    if (modus == 1) say("the archive is switched off (ArchivMaxAgeInDays 0)");
    return;
  }
  Procedure p(c.process.errors, "history");
  switchView(c, ViewChoice{.mode = mode.number, .shift = 0, .archive = shift.selection});
  runtime_->settle();
  const TableRows rows = tableRows(c);
  // The switch may leave the view on something else, so the source and mode shown must be those
  // asked for before figures are taken; otherwise another shift's numbers could be stored under
  // this key.
  if (!rows.valid || rows.source != r.source || v.Modus != mode.number) {
    say(std::string("no valid ") + mode.textPrefix + " table");
    return;
  }
  const Table& t = v.FaultTable;
  const bool second = showsSecond(mode, v.WithRejectCounter);
  for (int e = t.lbound(2); e <= t.ubound(2); ++e) {
    FaultFigures f;
    f.mode = mode.number;
    double number = 0, other = 0;
    // A cell that is no number is reported and counts as empty, as its row shows it.
    p.step([&] { number = cellNumber(t.at(0, e)); });
    p.step([&] { f.count = cellNumber(t.at(mode.countField, e)); });
    if (second) p.step([&] { other = cellNumber(t.at(mode.secondField, e)); });
    // Only faults with a figure are kept; rangeRows() puts the missing ones back as zeros.
    if (!(f.count > 0 || other > 0)) continue;
    f.fault = static_cast<int>(number);
    // The mode decides which of the two fields the second figure fills; the other one stays as it
    // was initialised.
    if (second) (mode.secondIsDuration ? f.duration : f.second) = other;
    r.faults.push_back(f);
  }
  // Set only once the table was read, so a shift without faults differs from one whose table was
  // missing. Mode 3 sets bit 2, value 4.
  r.modes |= 1u << (mode.number - 1);
  // Other modes leave run time and output alone, so they do not overwrite what was already read
  // into the record.
  if (mode.fetchesRunTimeAndOutput) {
    p.step([&] { r.runTime = toDouble(v.RunTime); });
    p.step([&] { r.output = toDouble(v.OutputCount); });
  }
}

TableRows ProjectControl::rangeRows(const RangeSums& sums, int modus) {
  Control& c = runtime_->control();
  // 0 keeps the mode the view is in.
  if (modus != 0)
    chooseView(c, ViewChoice{.mode = static_cast<std::int16_t>(modus), .shift = 0, .archive = {}});
  const StatusView& v = c.view;
  const Mode* mode = modeOf(v.Modus);
  if (!mode) return tableRows(c);
  // Every fault of the mode's table, as a sheet has them in fault-number order; those without a
  // figure in the range stand with zeros, so that a marked one still has its row.
  const int size = v.*(mode->tableSize);
  std::vector<FaultSums> all = sums.faults;
  // Indexed by fault number, hence one entry more than the size; entry 0 stays unused.
  std::vector<bool> figured(static_cast<std::size_t>(std::max(size, 0)) + 1);
  for (const FaultSums& f : sums.faults)
    if (f.fault >= 1 && f.fault <= size) figured[static_cast<std::size_t>(f.fault)] = true;
  // With a size of 5 and sums for faults 2 and 4, this adds 1, 3 and 5. Faults numbered beyond the
  // size are not marked, but their sums stay in the table.
  for (int number = 1; number <= size; ++number)
    if (!figured[static_cast<std::size_t>(number)]) all.push_back({number, 0, 0, 0});
  std::stable_sort(all.begin(), all.end(),
                   [](const FaultSums& a, const FaultSums& b) { return a.fault < b.fault; });
  // Without entries the upper bound below would be -1, so an empty table is handed over instead.
  if (all.empty()) return givenTableRows(c, Table(), Value::dbl(sums.runTime), Value::dbl(sums.output));
  const int fields = lastField(*mode, v.WithRejectCounter) + 1;
  // Bounds are inclusive: five faults take entries 0 to 4.
  Table t(0, fields - 1, 0, static_cast<int>(all.size()) - 1);
  for (std::size_t e = 0; e < all.size(); ++e) {
    const int entry = static_cast<int>(e);
    t.at(0, entry) = Value::dbl(all[e].fault);
    t.at(mode->countField, entry) = Value::dbl(all[e].count);
    // With two fields there is room for the fault number and the count only.
    if (fields > 2)
      t.at(mode->secondField, entry) = Value::dbl(mode->secondIsDuration ? all[e].duration : all[e].second);
  }
  return givenTableRows(c, std::move(t), Value::dbl(sums.runTime), Value::dbl(sums.output));
}

}  // namespace qmv::history
