#pragma once
// The shift history: what is kept of each ended shift, and the store it is kept in. The store is
// an interface, so that another engine (a plant's central database) can hold the same records
// behind the same calls; SqliteStore (history/sqlite_store.h) is the embedded one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmv::history {

// A shift of a machine: the machine's designation ("M1"), its day "YYYY-MM-DD" and its number.
struct ShiftKey {
  std::string machine;
  std::string date;
  int shift = 0;
  bool operator==(const ShiftKey&) const = default;
};

// One fault of one mode (1 alarms, 2 warnings, 3 rejects) in one shift. Alarms and warnings have a
// count and a duration (days); rejects a count and, where the plant has the reject counter, that
// counter's value (`second`).
struct FaultFigures {
  int mode = 0;
  int fault = 0;
  double count = 0;
  std::optional<double> duration;
  std::optional<double> second;
};

struct ShiftRecord {
  ShiftKey key;
  std::string source;                // the sheet it was read from
  std::optional<double> runTime;     // days; none when the alarm table could not be read
  std::optional<double> output;      // parts
  unsigned modes = 0;                // bit m - 1 set: mode m's table was read
  std::vector<FaultFigures> faults;  // the faults with any figure above zero
};

// A range of shifts of one machine and mode: days from..to, both included ("YYYY-MM-DD").
struct RangeQuery {
  std::string machine;
  int mode = 1;
  std::string from, to;
};

struct FaultSums {
  int fault = 0;
  double count = 0, duration = 0, second = 0;
};

struct RangeSums {
  int shifts = 0;      // shifts of the range whose table of the mode was read
  double runTime = 0;  // summed over the shifts whose alarm table was read
  double output = 0;
  std::vector<FaultSums> faults;  // by fault number
};

// All machines' shifts of a stretch of days and one mode: which machine loses most time to which
// fault.
struct PlantQuery {
  int mode = 1;
  std::string from, to;
};

struct PlantRow {
  std::string machine;
  int fault = 0;
  double count = 0, duration = 0, second = 0;
  int shifts = 0;  // shifts in which the fault occurred
};

class Store {
 public:
  virtual ~Store() = default;
  // Stores the shift whole, in one transaction, replacing what the store held of the same shift
  // (machine, day, number): a shift read twice is kept once.
  virtual void storeShift(const ShiftRecord& shift) = 0;
  virtual bool holdsShift(const ShiftKey& key) = 0;
  virtual RangeSums query(const RangeQuery& range) = 0;
  // The shifts the store holds of a machine (all machines when empty), oldest first.
  virtual std::vector<ShiftKey> shifts(const std::string& machine) = 0;
  // Each machine's and fault's sums over the range, the longest duration first (for rejects, which
  // have none, the highest count), ties by machine and fault.
  virtual std::vector<PlantRow> plant(const PlantQuery& range) = 0;
};

}  // namespace qmv::history
