#pragma once
// The shifts before the one a control shows, read through the data library: the figures of each
// fault in each of the seven shifts before it, oldest first, for the trend beside a row and for the
// shift report.
//
// Which sheet holds which shift:
// - the shift keys' sheets (<topic>_<key>d) are the running shift (key 1) and the shifts before it,
//   one key per shift, up to key 7 (key 8 too while the archive is off, when it is a shift key);
// - the archived sheets (<topic>_F(d<machine>_<YYMMDD>_<SS>)) hold the shifts of the archive by
//   day and shift number; a day has as many shifts as the highest number the archive holds.
// An earlier key's shifts go on down the keys and, past the last key, into the archive from the
// archived shift that the last key's sheet is (the one of its day with the same start and end
// time). An archived shift's are the archived shifts before it by day and number. A shift whose
// sheet is missing, cannot be read or does not fit the mode is "not read" and keeps its place.
//
// Each sheet stays connected between reads; a sheet is asked for its figures again only after the
// library announced that it changed (its time or size), so a read in between costs no parsing.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmv {

struct Control;

inline constexpr int kEarlierShifts = 7;

struct FaultFigures {
  double count = 0;     // occurrences (rejects: the count)
  double duration = 0;  // days; alarms and warnings
  double counter = 0;   // the reject counter; rejects, where the plant has it
  bool operator==(const FaultFigures&) const = default;
};

struct EarlierShift {
  std::string source;     // the sheet that holds the shift; empty when none can
  int key = 0;            // the shift key whose sheet it is, 0 for an archived shift
  std::string selection;  // an archived shift's "DDMMYYSS", as the archive dialog names it
  bool read = false;      // false: the sheet is missing, unreadable or does not fit the mode
  std::map<long long, FaultFigures> faults;  // by fault number, every entry of the sheet's table
};

struct EarlierShifts {
  std::array<EarlierShift, kEarlierShifts> shifts;  // oldest first
  // The fault's figures in each shift, oldest first; none where the shift was not read, zeros where
  // it was read but the fault is not in its table.
  std::array<std::optional<FaultFigures>, kEarlierShifts> of(long long fault) const;
};

// The shift a reader asks about, as the shift keys and the archive dialog select it.
struct ShownShift {
  std::int16_t selectedShift = 1;
  std::string archiveDate;
};

class EarlierShiftsReader {
 public:
  EarlierShiftsReader();
  ~EarlierShiftsReader();
  EarlierShiftsReader(const EarlierShiftsReader&) = delete;
  EarlierShiftsReader& operator=(const EarlierShiftsReader&) = delete;

  // The shifts before `shown` of the control's machine, in the control's mode. The control's data
  // library must outlive the reader.
  EarlierShifts read(const Control& c, const ShownShift& shown);
  // The same for the shift the control shows.
  EarlierShifts read(const Control& c);

  // Whether one of the connected sheets changed since the last read.
  bool changed() const;
  // Called (on the library's thread, as it dispatches) when a connected sheet changed.
  std::function<void()> onChanged;

  // How many times the library was asked for a table, for tests of the re-reading.
  std::uint64_t requests() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qmv
