/*
 * Copies a sample plant into a test folder and rewrites its sheets so that the alarm history is
 * known in advance. Each file in Data is matched by name to a place in the week, and its alarm
 * rows then take count and duration from kTrendPlantCounts. The trend key is appended last, after
 * the copy that would overwrite it.
 */
#include "support/trend_plant.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace qmv::test {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Place 0..7 of a sheet in the week above; -1 for a sheet of no such shift.
int placeOf(const std::string& name) {
  static const char* const kSheets[] = {"QMV_M1_F(dM1_221224_03).csv",
                                        "QMV_M1_7d.csv",
                                        "QMV_M1_6d.csv",
                                        "QMV_M1_5d.csv",
                                        "QMV_M1_4d.csv",
                                        "QMV_M1_3d.csv",
                                        "QMV_M1_2d.csv",
                                        "QMV_M1_1d.csv"};
  // The archived twins of keys 7 to 2.
  static const char* const kTwins[] = {"QMV_M1_F(dM1_221225_01).csv", "QMV_M1_F(dM1_221225_02).csv",
                                       "QMV_M1_F(dM1_221225_03).csv", "QMV_M1_F(dM1_221226_01).csv",
                                       "QMV_M1_F(dM1_221226_02).csv", "QMV_M1_F(dM1_221226_03).csv"};
  for (int i = 0; i < 8; ++i)
    if (name == kSheets[i]) return i;
  // A twin shares the place of the key sheet for the same shift: the first twin and QMV_M1_7d.csv
  // both give 1, the last twin and QMV_M1_2d.csv both give 6.
  for (int i = 0; i < 6; ++i)
    if (name == kTwins[i]) return i + 1;
  return -1;
}

// The alarms' columns (B number, C duration, D count) of rows 41 on, as the week gives them.
std::string withKnownAlarms(const std::string& text, int place) {
  std::istringstream in(text);
  std::string line, out;
  for (int row = 1; std::getline(in, line); ++row) {
    if (row >= 41) {
      std::vector<std::string> cells;
      std::stringstream split(line);
      for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
      if (cells.size() >= 4) {
        const int alarm = std::stoi(cells[1]);
        // Alarm numbers count from 1, the array from 0. Alarm 3 at place 7 gives count 20 and
        // duration 0.020000; another alarm, or a sheet without a place, gives 0 in both cells.
        const int count = alarm >= 1 && alarm <= 3 && place >= 0 ? kTrendPlantCounts[alarm - 1][place] : 0;
        cells[2] = std::to_string(count / 1000.0);
        cells[3] = std::to_string(count);
        line.clear();
        for (std::size_t c = 0; c < cells.size(); ++c) line += (c ? "," : "") + cells[c];
      }
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

void makeTrendPlant(const fs::path& sample, const fs::path& folder, bool trend) {
  fs::create_directories(folder);
  for (const char* part :
       {"Data", "Parameter", "QMV_VazezeDur", "Standard", "drive_c", "drive_d", "texts", "hmi_variables.txt"})
    if (fs::exists(sample / part))
      fs::copy(sample / part, folder / part,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const fs::directory_entry& e : fs::directory_iterator(folder / "Data")) {
    // The whole text is read before the same file is opened for writing, since trunc empties it.
    const std::string text = withKnownAlarms(readAll(e.path()), placeOf(e.path().filename().string()));
    std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << text;
  }
  // The leading line break starts the section on a line of its own even if the file ends without
  // one.
  if (trend)
    std::ofstream(folder / "QMV_VazezeDur" / "QMV_VazezeDur.ini", std::ios::app) << "\n[Trend]\nShow=true\n";
}

}  // namespace qmv::test
