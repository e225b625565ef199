#pragma once
// The plant report: one mode's faults of every machine over a range of days, from the history's
// plant sums, as the Pareto across machines (which machine loses most time to which fault) and
// each machine's total.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "history/store.h"
#include "platform/hmi/texts.h"

namespace qmv::report {

// A machine's fault over the range; `share` is of the range's total, this pair and every larger
// one included (the running share of the CSV).
struct PlantPair {
  std::string machine;
  int fault = 0;
  std::string designation;  // the project's text, else the fault's number
  double count = 0, duration = 0, second = 0;
  int shifts = 0;  // shifts in which the fault occurred
  double cumulativeShare = 0;
};

struct PlantMachine {
  std::string machine;
  int shifts = 0;  // shifts of the range whose table of the mode was read
  double duration = 0, count = 0, second = 0;
  double share = 0;  // of the range's total
};

struct PlantReport {
  std::string from, to;
  int mode = 1;
  std::string heading;                 // the mode's name
  std::string language;                // of the texts the report is written in
  int shifts = 0;                      // all machines' shifts of the range
  double total = 0;                    // the range's lost time in days (rejects: their count)
  std::vector<PlantPair> pairs;        // every pair, the largest first
  std::vector<PlantMachine> machines;  // every machine with a shift in the range, the largest first
  std::size_t top = 0;                 // how many pairs the table lists
};

// The designations of faults of a machine, by number; a fault the project's texts do not name is
// left out.
using Designations =
    std::function<std::map<int, std::string>(const std::string& machine, const std::vector<int>& faults)>;

// The range's plant report: every pair Store::plant gives and every machine with a shift in the
// range. Rejects, which have no duration, are ranked by count.
PlantReport readPlantReport(history::Store& store, const history::PlantQuery& range, std::size_t top,
                            const hmi::Texts& texts, const Designations& designations = {});

}  // namespace qmv::report
