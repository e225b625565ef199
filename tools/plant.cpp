/*
 * Writes the sheets of a sample plant and moves them on in time. runAt turns a clock time into a
 * shift and its minutes, initPlant lays down configuration, shift sheets and texts, and stepLine
 * advances a running sheet held in memory. Once the running sheet's file shows eight hours,
 * endShiftWhenOver archives it, moves the live sheets down one place and starts an empty one.
 * Sheet contents are drawn from a generator seeded by plant, date and shift, so the order of the
 * draws is part of the result.
 */
#include "plant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "plant_config.h"
#include "plant_files.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/value.h"

namespace qmv::tools {

namespace fs = std::filesystem;

namespace {

// Entry n sits in row 41 + n - 1, right below the headings of row 40: entry 17 is in row 57.
constexpr int kFirstEntryRow = 41;
// Sheets hold times as fractions of a day, so a full shift of eight hours is a third.
constexpr double kShiftDays = 8.0 / 24.0;

// The count is the second value for alarms and warnings but the first for rejects, which is why
// count() has to be told which it is.
struct ModeColumns {
  const char *number, *first, *second;  // alarms and warnings: duration, count; rejects: count, counter
};
constexpr ModeColumns kAlarmColumns{"B", "C", "D"};
constexpr ModeColumns kWarningColumns{"H", "I", "J"};
constexpr ModeColumns kRejectColumns{"M", "N", "O"};

// A night shift carries the date on which it began. The source is the sheet's file name without
// its extension.
struct ShiftOfPlant {
  std::string source;
  int year, month, day;
  int shiftOfDay;  // 1 early (06-14), 2 late (14-22), 3 night (22-06)
  bool running;
};

// "DDMMYYSS", as the archive dialog names the shift.
std::string archiveDate(const ShiftOfPlant& shift);

std::string twoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string days(double seconds) { return shortest(seconds / 86400.0); }

// The late shift of 5 March 2024 gives "05032402".
std::string archiveDate(const ShiftOfPlant& shift) {
  return twoDigits(shift.day) + twoDigits(shift.month) + twoDigits(shift.year % 100) +
         twoDigits(shift.shiftOfDay);
}

// The shift before `shift` (early 06-14, late 14-22, night 22-06 of the same date).
ShiftOfPlant previous(const Plant& plant, ShiftOfPlant shift) {
  if (--shift.shiftOfDay == 0) {
    shift.shiftOfDay = 3;
    // Going through the day serial handles month and year ends: before the early shift of 1 March
    // comes the night shift of the last day of February.
    const CivilDate d = civilFromSerial(serialFromCivil(shift.year, shift.month, shift.day) - 1);
    shift.year = d.year;
    shift.month = d.month;
    shift.day = d.day;
  }
  shift.running = false;
  shift.source = archiveSource(plant, archiveDate(shift));
  return shift;
}

// Unlike previous(), this leaves the running flag as it was, so the caller sets it.
ShiftOfPlant next(const Plant& plant, ShiftOfPlant shift) {
  if (++shift.shiftOfDay == 4) {
    shift.shiftOfDay = 1;
    const CivilDate d = civilFromSerial(serialFromCivil(shift.year, shift.month, shift.day) + 1);
    shift.year = d.year;
    shift.month = d.month;
    shift.day = d.day;
  }
  shift.source = archiveSource(plant, archiveDate(shift));
  return shift;
}

ShiftOfPlant runningShift(const Plant& plant) {
  return {"", plant.today.year, plant.today.month, plant.today.day, plant.runningShift, true};
}

// The running shift is the plant's; shifts 2 to 7 are the six before it.
std::vector<ShiftOfPlant> liveShifts(const Plant& plant) {
  std::vector<ShiftOfPlant> out;
  ShiftOfPlant shift = runningShift(plant);
  for (int k = 1; k <= 7; ++k) {
    // Replaces the archive name that previous() filled in: live sheets are named by position, from
    // _1d for the running shift to _7d for the oldest.
    shift.source = plant.topic + "_" + std::to_string(k) + "d";
    shift.running = k == 1;
    out.push_back(shift);
    shift = previous(plant, shift);
  }
  return out;
}

// Every shift of the three days before the running one, each as it was when it ended.
std::vector<ShiftOfPlant> archivedShifts(const Plant& plant) {
  std::vector<ShiftOfPlant> out;
  ShiftOfPlant shift = runningShift(plant);
  // Steps back before storing, so the running shift is left out; nine steps are three days of
  // three shifts.
  for (int k = 0; k < 9; ++k) out.push_back(shift = previous(plant, shift));
  return out;
}

void fillMode(Grid& g, const ModeColumns& columns, int count) {
  for (int n = 1; n <= count; ++n) {
    const int row = kFirstEntryRow + n - 1;
    g.set(columns.number, row, std::to_string(n));
    g.set(columns.first, row, "0");
    g.set(columns.second, row, "0");
  }
}

// A shift's sheet; `fresh`: a shift that has just begun, nothing run or counted yet.
Grid shiftSheet(const Plant& plant, const ShiftOfPlant& shift, bool fresh = false) {
  static const char* const kStart[] = {"06:00:00", "14:00:00", "22:00:00"};
  static const char* const kEnd[] = {"14:00:00", "22:00:00", "06:00:00"};
  // Multiplying the date by 8 leaves room for the shift number 1 to 3, so two shifts of one plant
  // never share a seed.
  LineRandom random(plant.seed * 1000003u +
                    static_cast<std::uint64_t>(shift.year * 10000 + shift.month * 100 + shift.day) * 8u +
                    static_cast<std::uint64_t>(shift.shiftOfDay));
  fresh = fresh || (shift.running && plant.minutesRun <= 0);
  const double runTime = fresh ? 0 : shift.running ? plant.minutesRun * 60 / 86400.0 : kShiftDays;
  // The part of a full shift that has run: 120 minutes are 7200 / 86400 = 0.0833 days, a share of
  // 0.25.
  const double share = runTime / kShiftDays;

  Grid g;
  g.set("A", 1, "QMV");
  g.set("B", 1, plant.topic);
  g.set("C", 1, plant.machine);
  g.set("A", 2, "Shift");
  g.set("B", 2, std::to_string(shift.shiftOfDay));
  g.set("A", 7, "Shift date");
  g.set("B", 7, std::to_string(shift.year) + "-" + twoDigits(shift.month) + "-" + twoDigits(shift.day));
  g.set("A", 8, "Shift time");
  g.set("B", 8, kStart[shift.shiftOfDay - 1]);
  g.set("C", 8, kEnd[shift.shiftOfDay - 1]);
  g.set("A", 15, "Run time [d]");
  g.set("B", 15, shortest(runTime));
  g.set("E", 38, "Output");
  g.set("F", 38, std::to_string(std::lround(share * random.between(9000, 11000))));
  g.set("B", 40, "Alarm");
  g.set("C", 40, "Duration [d]");
  g.set("D", 40, "Count");
  g.set("H", 40, "Warning");
  g.set("I", 40, "Duration [d]");
  g.set("J", 40, "Count");
  g.set("M", 40, "Reject");
  g.set("N", 40, "Count");
  g.set("O", 40, "Counter");
  fillMode(g, kAlarmColumns, plant.sizes.alarms);
  fillMode(g, kWarningColumns, plant.sizes.warnings);
  fillMode(g, kRejectColumns, plant.sizes.rejects);
  if (fresh) {
    g.set("F", 38, "0");
    return g;
  }

  // An entry chosen to occur must count at least once: at a share of 0.25 a full-shift count of 1
  // would round to 0.
  const auto scaled = [&](double full) { return std::max(1L, std::lround(share * full)); };
  for (int n = 1; n <= plant.sizes.alarms; ++n) {
    // 17 is the sample's first fault and 250 sits far down the list: both always have values.
    if (!(random.chance(0.12) || n == 17 || n == 250)) continue;
    const double u = random.unit();
    // Cubing favours small counts: u = 0.5 gives 1 + 24 * 0.125 = 4 for a full shift, and the
    // highest stays at 25.
    const long count = scaled(1 + 24 * u * u * u);
    const int row = kFirstEntryRow + n - 1;
    g.set("C", row, days(static_cast<double>(count * random.between(5, 90))));
    g.set("D", row, std::to_string(count));
  }
  for (int n = 1; n <= plant.sizes.warnings; ++n) {
    if (!random.chance(0.1)) continue;
    const double u = random.unit();
    const long count = scaled(1 + 39 * u * u);
    const int row = kFirstEntryRow + n - 1;
    g.set("I", row, days(static_cast<double>(count * random.between(20, 900))));
    g.set("J", row, std::to_string(count));
  }
  for (int n = 1; n <= plant.sizes.rejects; ++n) {
    if (!random.chance(0.25)) continue;
    const double u = random.unit();
    const long count = scaled(1 + 59 * u * u);
    const int row = kFirstEntryRow + n - 1;
    g.set("N", row, std::to_string(count));
    g.set("O", row, std::to_string(count + random.between(0, 4)));
  }
  return g;
}

// Adds one occurrence to entry `n` of a mode: the count grows by one, the second value by `add`.
void count(Grid& g, const ModeColumns& columns, int n, bool firstIsCount, double add) {
  const int row = kFirstEntryRow + n - 1;
  const char* countColumn = firstIsCount ? columns.first : columns.second;
  const char* otherColumn = firstIsCount ? columns.second : columns.first;
  g.set(countColumn, row, decimal(g.number(countColumn, row) + 1));
  const double other = g.number(otherColumn, row) + add;
  // A day fraction is written with all the digits it needs, so that small additions are not lost
  // to rounding from step to step.
  g.set(otherColumn, row, firstIsCount ? decimal(other) : shortest(other));
}

std::vector<int> withCount(const Grid& g, const char* countColumn, int size) {
  std::vector<int> out;
  for (int n = 1; n <= size; ++n)
    if (g.number(countColumn, kFirstEntryRow + n - 1) > 0) out.push_back(n);
  return out;
}

// Mostly one of the entries that already occur, sometimes any.
int pickEntry(const Grid& g, LineRandom& random, const char* countColumn, int size) {
  // The size must be at least 1, because between(1, 0) would take a remainder by zero; stepLine
  // checks this before it calls.
  const std::vector<int> active = withCount(g, countColumn, size);
  if (active.empty() || random.chance(0.2)) return random.between(1, size);
  return active[static_cast<std::size_t>(random.between(0, static_cast<int>(active.size()) - 1))];
}

}  // namespace

// Sets the date, shift and minutes run together. A boundary belongs to the shift that begins
// there: 14:00 is the late shift with 0 minutes run.
void runAt(Plant& plant, const CivilDate& date, int minuteOfDay) {
  constexpr int kEarly = 6 * 60, kLate = 14 * 60, kNight = 22 * 60;
  plant.today = date;
  if (minuteOfDay < kEarly) {
    // Still the night shift that began the evening before.
    plant.today = civilFromSerial(serialFromCivil(date.year, date.month, date.day) - 1);
    plant.runningShift = 3;
    // At 02:30 this is 150 + 1440 - 1320 = 270 minutes since 22:00.
    plant.minutesRun = minuteOfDay + 24 * 60 - kNight;
  } else if (minuteOfDay < kLate) {
    plant.runningShift = 1;
    plant.minutesRun = minuteOfDay - kEarly;
  } else if (minuteOfDay < kNight) {
    plant.runningShift = 2;
    plant.minutesRun = minuteOfDay - kLate;
  } else {
    plant.runningShift = 3;
    plant.minutesRun = minuteOfDay - kNight;
  }
}

ModeSizes readModeSizes(const fs::path& project) {
  const fs::path ini = Files::matchBelow(project, "Parameter/Program.ini");
  const auto size = [&](const char* key, int fallback) {
    const std::uint32_t v = GetPrivateProfileIntA("Project", key, fallback, ini);
    // Capped while still unsigned, so the conversion to int cannot overflow.
    return static_cast<int>(std::min<std::uint32_t>(v, 2000));  // a sheet of sane size
  };
  return {size("NumberOfAlarms", 256), size("NumberOfWarnings", 160), size("NumberOfRejects", 48)};
}

// Turns the date around to year, month, day, so that names sort by time: "05032402" ends up as
// "240305_02". Parts beyond the end of a short date stay empty.
std::string archiveSource(const Plant& plant, const std::string& archiveDate) {
  const auto part = [&](std::size_t from) {
    return from < archiveDate.size() ? archiveDate.substr(from, 2) : "";
  };
  return plant.topic + "_F(d" + plant.machine + "_" + part(4) + part(2) + part(0) + "_" + part(6) + ")";
}

std::vector<fs::path> initPlant(const Plant& plant) {
  std::vector<fs::path> written;
  // An integrator's own configuration is kept: only what the project lacks is written.
  for (const ConfigFile& config : projectConfiguration(plant)) {
    const fs::path file = Files::matchBelow(plant.project, config.relativePath);
    if (fs::exists(file)) continue;
    writeFileAtomically(file, config.text, kPlantFileWrite);
    written.push_back(file);
  }
  // Unlike the configuration, sheets are rewritten on each call. The six ended live shifts are
  // also among the nine archived ones; both copies get the same contents because they share a
  // seed.
  std::vector<ShiftOfPlant> shifts = liveShifts(plant);
  for (const ShiftOfPlant& archived : archivedShifts(plant)) shifts.push_back(archived);
  for (const ShiftOfPlant& shift : shifts) {
    const fs::path file = plant.dataFolder() / (shift.source + ".csv");
    writeFileAtomically(file, shiftSheet(plant, shift).csv(), kPlantFileWrite);
    written.push_back(file);
  }
  for (const char* language : {"de", "en"}) {
    const fs::path file = plant.project / "texts" / (std::string(language) + ".txt");
    const std::string existing = fs::exists(file) ? readFile(file) : std::string();
    writeFileAtomically(file, languageFile(language, plant.machine, plant.sizes, existing), kPlantFileWrite);
    written.push_back(file);
  }
  return written;
}

// Returns the archive name of the ended shift, or an empty text while less than eight hours have
// run. Which shift ended is read from the sheet itself, not from the plant's date and shift.
std::string endShiftWhenOver(const Plant& plant) {
  const fs::path running = plant.runningSheet();
  const std::string text = readFile(running);
  const Grid sheet{datalib::SheetText(text)};
  if (sheet.number("B", 15) < kShiftDays) return "";
  ShiftOfPlant ended{"", 0, 0, 0, static_cast<int>(sheet.number("B", 2)), false};
  if (std::sscanf(sheet.get("B", 7).c_str(), "%d-%d-%d", &ended.year, &ended.month, &ended.day) != 3 ||
      ended.shiftOfDay < 1 || ended.shiftOfDay > 3)
    throw std::runtime_error("the running shift's sheet names no shift (B2) or date (B7)");
  const std::string archived = archiveSource(plant, archiveDate(ended));
  writeFileAtomically(plant.dataFolder() / (archived + ".csv"), text, kPlantFileWrite);
  // Copied rather than renamed, so that no shift's sheet is ever missing.
  const auto live = [&](int k) {
    return plant.dataFolder() / (plant.topic + "_" + std::to_string(k) + "d.csv");
  };
  // Goes from the oldest down, so each sheet is copied before it is overwritten: 6 to 7, then 5 to
  // 6, at last 2 to 3. Upwards, sheet 2 would spread into all of them.
  for (int k = 7; k >= 3; --k)
    if (fs::exists(live(k - 1))) writeFileAtomically(live(k), readFile(live(k - 1)), kPlantFileWrite);
  writeFileAtomically(live(2), text, kPlantFileWrite);
  ShiftOfPlant begun = next(plant, ended);
  begun.running = true;
  // Replaced last, when the ended shift is already in the archive and in sheet 2. The new sheet
  // starts at run time 0, so the next call finds nothing to end.
  writeFileAtomically(running, shiftSheet(plant, begun, true).csv(), kPlantFileWrite);
  return archived;
}

// Changes just the grid; saving it is up to the caller. Returns an account such as "alarm 17,
// reject 3", in the order in which the faults were drawn.
std::string stepLine(Grid& g, LineRandom& random, const ModeSizes& sizes, int seconds) {
  g.set("B", 15, shortest(g.number("B", 15) + seconds / 86400.0));
  g.set("F", 38, decimal(g.number("F", 38) + random.between(15, 25)));
  std::string account;
  const auto note = [&](const std::string& s) { account += (account.empty() ? "" : ", ") + s; };
  if (sizes.alarms > 0) {
    for (int k = random.between(0, 2); k > 0; --k) {
      const int n = pickEntry(g, random, "D", sizes.alarms);
      // The upper limit never drops below the lower one: a step of 3 seconds draws from 5 to 5.
      count(g, kAlarmColumns, n, false, random.between(5, std::max(5, seconds)) / 86400.0);
      note("alarm " + std::to_string(n));
    }
  }
  if (sizes.warnings > 0 && random.chance(0.3)) {
    const int n = pickEntry(g, random, "J", sizes.warnings);
    count(g, kWarningColumns, n, false, random.between(10, std::max(10, seconds)) / 86400.0);
    note("warning " + std::to_string(n));
  }
  if (sizes.rejects > 0 && random.chance(0.4)) {
    const int n = pickEntry(g, random, "N", sizes.rejects);
    // The counter grows by 1 or 2 while the count grows by 1, so it does not fall behind.
    count(g, kRejectColumns, n, true, random.between(1, 2));
    note("reject " + std::to_string(n));
  }
  return account.empty() ? "no faults" : account;
}

// Returns 0 for no first fault: when no alarm has a count, and otherwise in a quarter of the
// draws.
int pickFirstFault(const Grid& g, LineRandom& random, const ModeSizes& sizes) {
  const std::vector<int> active = withCount(g, "D", sizes.alarms);
  if (active.empty() || random.chance(0.25)) return 0;
  return active[static_cast<std::size_t>(random.between(0, static_cast<int>(active.size()) - 1))];
}

// Sets a variable in "name=value" text and leaves other lines and their line endings as they are.
// Blanks around the name are ignored when comparing, and a name that occurs twice is changed in
// both places.
std::string withVariable(const std::string& fileText, const std::string& name, const std::string& value) {
  std::string out;
  bool found = false;
  std::size_t pos = 0;
  while (pos < fileText.size()) {
    std::size_t end = fileText.find('\n', pos);
    const bool lineBreak = end != std::string::npos;
    if (!lineBreak) end = fileText.size();
    std::string line = fileText.substr(pos, end - pos);
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn) line.pop_back();
    const std::size_t eq = line.find('=');
    const std::string key = eq == std::string::npos
                                ? std::string()
                                : std::string(trimBlanks(std::string_view(line).substr(0, eq)));
    if (key == name) {
      line = name + "=" + value;
      found = true;
    }
    out += line + (carriageReturn ? "\r" : "") + (lineBreak ? "\n" : "");
    // For a last line without a break this lands one past the end, which also ends the loop.
    pos = end + 1;
  }
  if (!found) {
    // Without this break the new variable would join the last line: "A=1" plus B must give "A=1",
    // then "B=2".
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += name + "=" + value + "\n";
  }
  return out;
}

}  // namespace qmv::tools
