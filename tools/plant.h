#pragma once
// The sample plant: the sheets of one machine's shifts as the data-collection system writes them,
// their texts, and one step of a running line.
//
// Sheet layout: B7 shift date, B8/C8 start/end time, B15 run time in days, F38 output count; from
// row 41 the alarms (B number, C duration in days, D count), warnings (H, I, J) and rejects (M
// number, N count, O reject-counter value), one row per number, most of them zero.

#include <filesystem>
#include <string>
#include <vector>

#include "csv_writer.h"
#include "line_random.h"
#include "plant_texts.h"
#include "platform/value.h"

namespace qmv::tools {

struct Plant {
  std::filesystem::path project;
  std::string machine = "M1";
  std::string topic = "QMV_M1";
  ModeSizes sizes{256, 160, 48};
  std::uint64_t seed = 2022;
  CivilDate today{2022, 12, 27};  // the date of the running shift (a night shift: the day it began)
  int runningShift = 1;           // of that day: 1 early (06-14), 2 late (14-22), 3 night (22-06)
  int minutesRun = 270;           // how long the running shift has run

  std::filesystem::path dataFolder() const { return project / "Data"; }
  std::filesystem::path runningSheet() const { return dataFolder() / (topic + "_1d.csv"); }
  std::filesystem::path variablesFile() const { return project / "hmi_variables.txt"; }
  // The HMI variable that holds the machine's current first fault.
  std::string firstFaultVariable() const {
    return "Ch1." + machine + "_T_zyk_fehler<.m" + machine + "_erstwert_bde>";
  }
};

// The plant running at `date`, `minuteOfDay` (0..1439): the shift running then, its date and how
// long it has run, into `plant`.
void runAt(Plant& plant, const CivilDate& date, int minuteOfDay);

// Mode sizes from the project's "Parameter/Program.ini" ([Project] NumberOfAlarms, ...), the
// plant's defaults where it has none.
ModeSizes readModeSizes(const std::filesystem::path& project);

// The source name of an archived shift, from the archive date "DDMMYYSS" (day, month, year,
// shift): topic + "_F(d" + machine + "_" + YYMMDD + "_" + SS + ")".
std::string archiveSource(const Plant& plant, const std::string& archiveDate);

// Writes the configuration files the project lacks (plant_config.h), the sheets of the running
// shift, of shifts 2 to 7, of the archived shifts of the three days before, and the German and
// English texts; returns the files written.
std::vector<std::filesystem::path> initPlant(const Plant& plant);

// When the running shift's eight hours are over, ends it as a line does: the shift is archived,
// the live shifts move on one place (the running one becomes shift 2, shift 7 goes), and the next
// shift starts with nothing counted. Returns the archived source, or "" while the shift runs.
std::string endShiftWhenOver(const Plant& plant);

// One step of the running line, `seconds` of line time: run time and output grow, a few alarms,
// warnings and rejects are counted. Returns a short account of what happened.
std::string stepLine(Grid& sheet, LineRandom& random, const ModeSizes& sizes, int seconds);

// A number of an alarm with a count in `sheet`, or 0 (no fault) now and then.
int pickFirstFault(const Grid& sheet, LineRandom& random, const ModeSizes& sizes);

// `fileText` (lines "name=value") with the line of `name` set to `value`, every other line and
// the line ends kept; the line is appended when the file has none.
std::string withVariable(const std::string& fileText, const std::string& name, const std::string& value);

}  // namespace qmv::tools
