#pragma once
// What the shift report holds, read the way the panel shows it: one machine's shift (a live one, an
// archived one, or the sums of a range of days from the history), every entry of the three tables
// with its row's figures, and each fault against the previous shift and the 7 shifts before.
//
//   readShiftReport   a shift, through a control of the machine on a runtime of its own, so the
//                     operator's panel is never switched; the shifts before it as the trend
//                     reads them
//   readRangeReport   a range of days from the history, as qmv-history query sums it
//   paretoOf          the top faults of a table by duration or by count, with the cumulative share

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/table_rows.h"
#include "history/project_control.h"
#include "history/store.h"
#include "lifecycle/earlier_shifts.h"
#include "lifecycle/lifecycle.h"
#include "trend/fault_trend.h"

namespace qmv::report {

// A fault of the shift against the ones before it.
struct FaultComparison {
  int fault = 0;
  std::string number, designation;
  double count = 0, second = 0;
  std::optional<double> previousCount, previousSecond;  // none: the previous shift was not read
  double meanCount = 0, meanSecond = 0;                 // over the earlier shifts read
  trend::Judgement judgement;
};

struct ModeReport {
  std::int16_t modus = 0;
  std::string heading;                       // the project's heading of the mode
  TableRows rows;                            // every entry, ordered as the panel orders them
  std::string problem;                       // why the table is missing (rows.valid false)
  std::vector<FaultComparison> comparisons;  // faults with a count now or before, worst change first
};

struct ShiftReport {
  std::string machine;   // the machine's designation
  std::string shift;     // what the shift is: "Shift 1 (running)", "Archived shift ...", a range
  std::string date;      // as the panel shows it (DatumAnzeige), or the range's days
  std::string times;     // ZeitAnzeige: "06:00:00-14:00:00"
  std::string language;  // the texts' language the report is written in
  std::optional<double> runTime, output;  // days and parts of the alarm table's base
  bool compared = false;                  // a shift (not a range): with the comparison
  int earlierShifts = 0;                  // earlier shifts read for the comparison (alarms)
  std::string earlierNote;                // which shifts those were
  std::vector<ModeReport> modes;          // alarms, warnings, rejects
};

// A shift shown: `choice.shift` 1..7 or `choice.archive`. The 7 shifts before it are read as the
// trend beside a row reads them (lifecycle/earlier_shifts.h).
ShiftReport readShiftReport(history::ProjectControl& control, const ViewChoice& choice);

// The range's sums of every mode the history holds; `shifts` says how many shifts it found (0: none).
ShiftReport readRangeReport(history::ProjectControl& control, history::Store& store, const std::string& from,
                            const std::string& to, int& shifts);

struct ParetoBar {
  std::string number, designation;
  double value = 0;
  double cumulativeShare = 0;  // 0..1 of the table's total, this bar included
};

// The `top` largest entries of the rows by duration (`byDuration`) or by count, largest first.
std::vector<ParetoBar> paretoOf(const TableRows& rows, bool byDuration, std::size_t top = 10);

// A text of the report in the language: the project's text for `key` where it has one, else the
// German (for "de") or English one.
std::string reportText(const hmi::Texts& texts, const std::string& key);

}  // namespace qmv::report
