#include "lifecycle/earlier_shifts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "control/control.h"
#include "data/archive.h"
#include "data/shift_change.h"
#include "platform/datalib/data_object.h"
#include "platform/table.h"
#include "platform/value.h"
#include "services/mode_table.h"

// Sections: connected sheets, which shift is where, read.

namespace qmv {

namespace {

constexpr const char* kShiftRanges = ",B7,B8-C8";  // after the mode's ranges

// The day, start and end a shift's sheet gives it (cells B7, B8 and C8).
struct ShiftTimes {
  double day = 0, start = 0, end = 0;
};

// A shift as the archive names it: its day and its number that day.
struct ShiftId {
  int year = 0, month = 0, day = 0, shift = 0;
};

std::string selectionOf(const ShiftId& s) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d", s.day % 100, s.month % 100, s.year % 100,
                s.shift % 100);
  return text;
}

ShiftId shiftBefore(ShiftId s, int shiftsPerDay) {
  if (s.shift > 1) {
    --s.shift;
    return s;
  }
  const CivilDate d = civilFromSerial(serialFromCivil(s.year, s.month, s.day) - 1);
  return {d.year, d.month, d.day, shiftsPerDay};
}

bool sameTime(double a, double b) { return std::fabs(a - b) < 1.0 / 86400 / 2; }

}  // namespace

// --- connected sheets -----------------------------------------------------------------------------

struct EarlierShiftsReader::State {
  struct Sheet {
    std::unique_ptr<datalib::DataObject> object;
    bool connected = false;
    // What is kept below is the sheet as it stands.
    bool figuresFresh = false, timesFresh = false;
    bool used = false;
    std::optional<std::map<long long, FaultFigures>> figures;
    std::optional<ShiftTimes> times;
  };
  std::map<std::string, Sheet> sheets;  // by item (and mode, for a table's figures)
  bool changed = false;
  bool archiveStale = true;
  std::string archiveOf;  // topic and machine the archive list is of
  std::vector<ArchivedShift> archive;
  std::uint64_t requests = 0;
  std::function<void()> notify;
};

namespace {

using State = EarlierShiftsReader::State;

// The sheet of `item`, connected when it can be: a sheet that cannot be opened now is tried again
// at the next read (it may have appeared since). Null while it is not connected.
State::Sheet* connect(const std::shared_ptr<State>& state, datalib::Library& library, const std::string& key,
                      const std::string& item) {
  State::Sheet& sheet = state->sheets[key];
  sheet.used = true;
  if (sheet.connected) return &sheet;
  try {
    if (!sheet.object) {
      sheet.object = library.create();
      if (!sheet.object) return nullptr;
      std::weak_ptr<State> weak = state;
      sheet.object->OnNewData = [weak, key] {
        const std::shared_ptr<State> s = weak.lock();
        if (!s) return;
        const auto found = s->sheets.find(key);
        if (found != s->sheets.end()) found->second.figuresFresh = found->second.timesFresh = false;
        s->changed = true;
        s->archiveStale = true;
        if (s->notify) s->notify();
      };
    }
    sheet.object->Open(item, 0, 5000);
    sheet.connected = true;
    sheet.figuresFresh = sheet.timesFresh = false;
  } catch (...) {
    sheet.figures.reset();
    sheet.times.reset();
    return nullptr;
  }
  return &sheet;
}

std::optional<Table> request(State& state, State::Sheet& sheet, std::int32_t kind) {
  ++state.requests;
  try {
    Table t;
    sheet.object->GetData(kind, t, -1, 1, 0);
    if (t.holdsNothing()) return std::nullopt;
    return t;
  } catch (...) {
    return std::nullopt;
  }
}

// Every entry of a sheet's table of the mode, when it has the shape the control would show.
std::optional<std::map<long long, FaultFigures>> figuresOf(const Table& t, const Mode& mode,
                                                           Flag withRejectCounter, int tableSize) {
  const int last = lastField(mode, withRejectCounter);
  try {
    if (t.lbound(1) != 0 || t.ubound(1) != last || t.lbound(2) != 0 || t.ubound(2) != tableSize - 1 ||
        t.at(0, 0).isEmpty())
      return std::nullopt;
    const bool second = showsSecond(mode, withRejectCounter);
    std::map<long long, FaultFigures> out;
    for (int j = 0; j < tableSize; ++j) {
      if (t.at(0, j).isEmpty()) continue;
      FaultFigures& f = out[std::llround(toDouble(t.at(0, j)))];
      f.count = toDouble(t.at(mode.countField, j));
      if (second) (mode.secondIsDuration ? f.duration : f.counter) = toDouble(t.at(mode.secondField, j));
    }
    return out;
  } catch (...) {
    return std::nullopt;  // a cell that is no number: not a table the data-collection system writes
  }
}

// `kind`: the position of B7 in the sheet's item; B8-C8 follows it.
std::optional<ShiftTimes> timesOf(State& state, State::Sheet& sheet, std::int32_t kind) {
  const std::optional<Table> day = request(state, sheet, kind), times = request(state, sheet, kind + 1);
  try {
    if (!day || !times || day->ubound(1) != 0 || day->ubound(2) != 0 || times->ubound(1) != 1 ||
        times->ubound(2) != 0 || day->at(0, 0).isEmpty() || times->at(0, 0).isEmpty())
      return std::nullopt;
    return ShiftTimes{toDouble(day->at(0, 0)), toDouble(times->at(0, 0)), toDouble(times->at(1, 0))};
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// --- which shift is where -------------------------------------------------------------------------

namespace {

struct Reading {
  const std::shared_ptr<State>& state;
  const Control& c;
  datalib::Library& library;
  std::string ranges;  // the mode's table and its other ranges; empty outside the modes

  // One connection per sheet: the mode's ranges, then the shift's day and times, so that a change
  // of the sheet is one event and one read (two items of different rows each split it).
  State::Sheet* sheetOf(const std::string& source) {
    if (ranges.empty()) return nullptr;
    const std::string item = source + ranges + kShiftRanges;
    return connect(state, library, item + "#" + std::to_string(c.view.Modus), item);
  }

  std::optional<ShiftTimes> times(const std::string& source) {
    State::Sheet* sheet = sheetOf(source);
    if (!sheet) return std::nullopt;
    if (!sheet->timesFresh) {
      const auto kind = static_cast<std::int32_t>(std::count(ranges.begin(), ranges.end(), ',') + 1);
      sheet->times = timesOf(*state, *sheet, kind);
      sheet->timesFresh = true;
    }
    return sheet->times;
  }

  void figures(EarlierShift& shift) {
    const Mode* mode = modeOf(c.view.Modus);
    State::Sheet* sheet = sheetOf(shift.source);
    if (!mode || !sheet) return;
    if (!sheet->figuresFresh) {
      const std::optional<Table> t = request(*state, *sheet, 0);
      sheet->figures.reset();
      if (t) sheet->figures = figuresOf(*t, *mode, c.view.WithRejectCounter, c.view.*(mode->tableSize));
      sheet->figuresFresh = true;
    }
    if (!sheet->figures) return;
    shift.read = true;
    shift.faults = *sheet->figures;
  }

  const std::vector<ArchivedShift>& archive() {
    const std::string of = c.view.Topic + "\n" + c.view.MachinePrefix;
    if (state->archiveStale || state->archiveOf != of) {
      try {
        state->archive = allArchivedShifts(c);
      } catch (...) {
        state->archive.clear();
      }
      state->archiveOf = of;
      state->archiveStale = false;
    }
    return state->archive;
  }

  int shiftsPerDay() {
    int most = 0;
    for (const ArchivedShift& a : archive()) most = std::max(most, a.shift);
    return most;
  }

  const ArchivedShift* archived(const ShiftId& id) {
    for (const ArchivedShift& a : archive())
      if (a.year == id.year && a.month == id.month && a.day == id.day && a.shift == id.shift) return &a;
    return nullptr;
  }

  // The archived shift that a shift key's sheet is: of its day, with its start and end.
  std::optional<ShiftId> archivedAs(const std::string& source) {
    const std::optional<ShiftTimes> t = times(source);
    if (!t) return std::nullopt;
    CivilDate day{};
    try {
      day = civilFromSerial(t->day);
    } catch (...) {
      return std::nullopt;
    }
    std::vector<ShiftId> sameDay;
    for (const ArchivedShift& a : archive())
      if (a.year == day.year && a.month == day.month && a.day == day.day)
        sameDay.push_back({a.year, a.month, a.day, a.shift});
    for (const ShiftId& id : sameDay) {
      const std::optional<ShiftTimes> at =
          times(archiveSourceName(c.view.Topic, c.view.MachinePrefix, selectionOf(id)));
      if (at && sameTime(at->start, t->start) && sameTime(at->end, t->end)) return id;
    }
    return std::nullopt;
  }

  void archivedShift(EarlierShift& shift, const ShiftId& id) {
    shift.selection = selectionOf(id);
    if (const ArchivedShift* a = archived(id))
      shift.source = archiveSourceName(c.view.Topic, c.view.MachinePrefix, a->selection);
  }
};

}  // namespace

// --- read -----------------------------------------------------------------------------------------

std::array<std::optional<FaultFigures>, kEarlierShifts> EarlierShifts::of(long long fault) const {
  std::array<std::optional<FaultFigures>, kEarlierShifts> out;
  for (int i = 0; i < kEarlierShifts; ++i) {
    const EarlierShift& s = shifts[i];
    if (!s.read) continue;
    const auto found = s.faults.find(fault);
    out[i] = found != s.faults.end() ? found->second : FaultFigures{};
  }
  return out;
}

EarlierShiftsReader::EarlierShiftsReader() : state_(std::make_shared<State>()) {
  state_->notify = [this] {
    if (onChanged) onChanged();
  };
}

EarlierShiftsReader::~EarlierShiftsReader() {
  state_->notify = nullptr;
  for (auto& [key, sheet] : state_->sheets)
    if (sheet.connected) try {
        sheet.object->Close();
      } catch (...) {
      }
}

bool EarlierShiftsReader::changed() const { return state_->changed; }

std::uint64_t EarlierShiftsReader::requests() const { return state_->requests; }

EarlierShifts EarlierShiftsReader::read(const Control& c) {
  return read(c, {c.view.SelectedShift, c.view.ArchiveDate});
}

EarlierShifts EarlierShiftsReader::read(const Control& c, const ShownShift& shown) {
  EarlierShifts out;
  for (auto& [key, sheet] : state_->sheets) sheet.used = false;
  Reading r{state_, c, c.process.platform.data, {}};
  try {
    r.ranges = statisticsRanges(c);
  } catch (...) {
  }
  const StatusView& v = c.view;
  const bool archiveOn = v.ArchivMaxAgeInDays != 0;
  const int lastKey = archiveOn ? 7 : 8;

  // Newest first while they are found; `out` is filled oldest first at the end.
  std::vector<EarlierShift> before;
  std::optional<ShiftId> archivedFrom;
  if (shown.archiveDate.size() > 1 && shown.selectedShift == 8 && archiveOn) {
    if (isArchiveSelection(shown.archiveDate)) {
      const std::string& d = shown.archiveDate;
      archivedFrom = ShiftId{2000 + std::stoi(d.substr(4, 2)), std::stoi(d.substr(2, 2)),
                             std::stoi(d.substr(0, 2)), std::stoi(d.substr(6, 2))};
    }
  } else if (shown.selectedShift >= 1 && shown.selectedShift <= lastKey) {
    for (int key = shown.selectedShift + 1; key <= lastKey && before.size() < kEarlierShifts; ++key) {
      EarlierShift s;
      s.key = key;
      s.source = v.Topic + "_" + std::to_string(key) + "d";
      before.push_back(std::move(s));
    }
    if (before.size() < kEarlierShifts && archiveOn)
      archivedFrom = r.archivedAs(v.Topic + "_" + std::to_string(lastKey) + "d");
  }
  if (archivedFrom) {
    const int perDay = r.shiftsPerDay();
    ShiftId id = *archivedFrom;
    while (perDay > 0 && before.size() < kEarlierShifts) {
      id = shiftBefore(id, perDay);
      EarlierShift s;
      r.archivedShift(s, id);
      before.push_back(std::move(s));
    }
  }
  before.resize(kEarlierShifts);  // what cannot be placed is not read
  for (int i = 0; i < kEarlierShifts; ++i) {
    EarlierShift& s = before[kEarlierShifts - 1 - i];
    if (!s.source.empty()) r.figures(s);
    out.shifts[i] = std::move(s);
  }

  // Sheets no longer asked for are let go; so are their events.
  for (auto it = state_->sheets.begin(); it != state_->sheets.end();) {
    if (it->second.used) {
      ++it;
      continue;
    }
    if (it->second.connected) try {
        it->second.object->Close();
      } catch (...) {
      }
    it = state_->sheets.erase(it);
  }
  state_->changed = false;
  return out;
}

}  // namespace qmv
