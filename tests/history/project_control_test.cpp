/*
 * Reads archived shifts out of a project folder into shift records, and turns the sums of a range
 * into table rows. A test builds a ProjectControl for one machine, takes an entry from its
 * archived list and hands it to read for all three tables or to readMode for one. Rows for a range
 * need no sheet: the sums are filled in by hand, and the presets decide marks and order. The tests
 * work on a copy of the sample project, so they may delete sheets or write presets.
 */
#include "history/project_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/fake_platform.h"

namespace qmv::history {
namespace {

namespace fs = std::filesystem;

class ProjectControlTest : public ::testing::Test {
 protected:
  // A failed assertion here also keeps the test body from running. The sample's presets are
  // removed so that a test starts from the defaults unless it writes its own.
  void SetUp() override {
    const char* source = std::getenv("QMV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fs::copy(fs::path(source) / "sample", project, fs::copy_options::recursive);
    fs::remove(project / "drive_c" / "TovinPresets.ini");
    fs::remove_all(project / "log");
  }
  void presets(const std::string& text) { dir.write("project/drive_c/TovinPresets.ini", text); }

  test::TempDir dir;
  // Must stay below dir: members are initialised in the order they are declared, and this one
  // calls dir.path().
  fs::path project = dir.path() / "project";
};

// The pointer leads into r.faults, so it holds only while the record lives and its faults stay
// unchanged. Null means that the record has no such fault in that mode.
const FaultFigures* find(const ShiftRecord& r, int mode, int fault) {
  const auto it = std::find_if(r.faults.begin(), r.faults.end(),
                               [&](const FaultFigures& f) { return f.mode == mode && f.fault == fault; });
  return it == r.faults.end() ? nullptr : &*it;
}

TEST_F(ProjectControlTest, ReadsAnArchivedShiftsThreeTablesAsTheSheetHoldsThem) {
  ProjectControl control(project, "M1");
  const std::vector<ArchivedShift> archived = control.archived();
  // A selection is day, month, year and shift, two digits each: 24122203 is 2022-12-24, shift 3.
  const auto shift = std::find_if(archived.begin(), archived.end(),
                                  [](const ArchivedShift& a) { return a.selection == "24122203"; });
  ASSERT_NE(shift, archived.end());
  std::string problem;
  const ShiftRecord r = control.read(*shift, problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(r.key, (ShiftKey{"M1", "2022-12-24", 3}));
  EXPECT_EQ(r.source, "QMV_M1_F(dM1_221224_03)");
  // One bit for each table read, mode 1 the lowest: 7 is 0b111, all three.
  EXPECT_EQ(r.modes, 7u);
  // Times are in days: a third of a day is a shift of eight hours, and the duration below is 165
  // seconds.
  EXPECT_DOUBLE_EQ(*r.runTime, 1.0 / 3);
  EXPECT_EQ(*r.output, 9116);
  ASSERT_NE(find(r, 1, 4), nullptr);
  EXPECT_EQ(find(r, 1, 4)->count, 15);
  EXPECT_DOUBLE_EQ(*find(r, 1, 4)->duration, 0.0019097222222222222);
  EXPECT_EQ(find(r, 1, 1), nullptr);  // nothing counted: not stored
  ASSERT_NE(find(r, 3, 3), nullptr);
  EXPECT_EQ(find(r, 3, 3)->count, 41);
  EXPECT_EQ(*find(r, 3, 3)->second, 43);
  EXPECT_FALSE(find(r, 3, 3)->duration);
}

TEST_F(ProjectControlTest, ASheetGoneBeforeItIsReadNeverPassesTheShiftBeforeOffAsIts) {
  ProjectControl control(project, "M1");
  const std::vector<ArchivedShift> archived = control.archived();
  ASSERT_GE(archived.size(), 2u);
  std::string problem;
  ASSERT_EQ(control.read(archived[0], problem).modes, 7u);
  // The record's source is the sheet's file name without its ending, so the shift is read once
  // more before its file goes.
  fs::remove(project / "Data" / (control.read(archived[1], problem).source + ".csv"));
  // The rejects again, as the shift before ended with them: no mode change refetches anything.
  ShiftRecord gone;
  problem.clear();
  control.readMode(archived[1], 3, gone, problem);
  // A table that could not be read sets no bit and adds no faults; only the message tells why.
  EXPECT_EQ(gone.modes, 0u);
  EXPECT_TRUE(gone.faults.empty());
  EXPECT_EQ(problem, "no valid Rejects. table");
}

TEST_F(ProjectControlTest, ARangeIsOrderedByTheOperatorsSortKeyWithTheMarksFirst) {
  presets(
      "[QMV_VazezeDur]\nModus=1\n"
      "[M1_QMV_Status]\nZoom=60\nSort=true\nNumberOfTags=2\nTag0=7\nTag1=4\n");
  // The bare number names the same machine as M1, whose presets section applies here.
  ProjectControl control(project, "1");
  RangeSums sums;
  sums.shifts = 2;
  sums.runTime = 0.5;
  sums.output = 1000;
  sums.faults = {{4, 5, 0.01, 0}, {9, 10, 0.002, 0}, {12, 1, 0.05, 0}};
  const TableRows rows = control.rangeRows(sums, 1);
  ASSERT_TRUE(rows.valid);
  std::vector<std::string> order;
  for (const EntryFigures& f : rows.entries) order.push_back(f.number);
  // The marks in their order (7 has no figure in the range, yet keeps its row), then by duration.
  EXPECT_EQ(order, (std::vector<std::string>{"7", "4", "12", "9"}));
  EXPECT_TRUE(rows.entries[0].marked);
  EXPECT_FALSE(rows.entries[2].marked);
  EXPECT_EQ(rows.entries[1].count, "5");
  EXPECT_EQ(rows.entries[1].mtbf, "144");  // 0.5 days x 1440 / 5
  // 1000 pieces / 5 faults. The next line's 0.05 days are 1.2 hours, hence 01:12:00.
  EXPECT_EQ(rows.entries[1].mpbf, "200");
  EXPECT_EQ(rows.entries[2].second, "01:12:00");

  // Another mode without presets of its own: by count.
  sums.faults = {{2, 3, 0, 9}, {5, 7, 0, 1}};
  const TableRows rejects = control.rangeRows(sums, 3);
  ASSERT_EQ(rejects.entries.size(), 2u);
  // Fault 5 counted 7 and fault 2 only 3, so 5 comes first although its reject counter is lower.
  EXPECT_EQ(rejects.entries[0].number, "5");
  EXPECT_EQ(rejects.entries[1].second, "9");
}

TEST_F(ProjectControlTest, AMachineTheProjectLacksIsRefused) {
  EXPECT_THROW(ProjectControl(project, "M7"), std::runtime_error);
  EXPECT_THROW(ProjectControl(project, "9"), std::runtime_error);
  EXPECT_EQ(projectMachines(project), (std::vector<std::string>{"M1"}));  // M2 has no topic
}

}  // namespace
}  // namespace qmv::history
