#include "lifecycle/earlier_shifts.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/datalib/sheet_library.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

// A plant of three shifts a day (06-14, 14-22, 22-06) whose sheets are known: fault 101's count in
// each shift is the shift's place in the week (24 Dec shift 1 is 1, 27 Dec shift 1 the running
// one is 10), its duration that place in hundredths of a day; fault 102 occurs in the running
// shift only. Keys 2..7 are 26 Dec shift 3 back to 25 Dec shift 1; the archive holds 24 Dec to 26
// Dec, all of them archived.
struct EarlierShiftsTest : ::testing::Test {
  test::TestPlatform tp;
  test::TempDir data;
  datalib::SheetLibrary library{data.path()};
  Platform platform{tp.host, tp.files, tp.variables, tp.paths, tp.texts, library, tp.reports.factory()};
  Process process{platform};
  Control control{process};
  EarlierShiftsReader reader;

  struct Shift {
    int day, number;
  };
  static constexpr const char* kStart[] = {"", "06:00:00", "14:00:00", "22:00:00"};
  static constexpr const char* kEnd[] = {"", "14:00:00", "22:00:00", "06:00:00"};

  EarlierShiftsTest() {
    StatusView& v = control.view;
    v.Topic = "T";
    v.MachinePrefix = "M1";
    v.Modus = 1;
    v.NumberOfAlarms = 3;
    v.NumberOfWarnings = 3;
    v.NumberOfRejects = 3;
    v.ArchivMaxAgeInDays = 150;
    v.SelectedShift = 1;
    for (int day = 24; day <= 26; ++day)
      for (int n = 1; n <= 3; ++n) archived({day, n});
    const Shift keys[] = {{27, 1}, {26, 3}, {26, 2}, {26, 1}, {25, 3}, {25, 2}, {25, 1}};
    for (int key = 1; key <= 7; ++key) keySheet(key, keys[key - 1]);
  }

  static int place(Shift s) { return (s.day - 24) * 3 + s.number; }

  // The sheet of a shift: its day and times, and three alarms, warnings and rejects whose figures
  // follow the shift's place (warnings twice, rejects three times, reject counter four times).
  static std::string sheet(Shift s, int count101) {
    std::vector<std::string> rows(43, ",,,,,,,,,,,,,,");
    rows[6] = "Shift date,2022-12-" + std::to_string(s.day);
    rows[7] = std::string("Shift time,") + kStart[s.number] + "," + kEnd[s.number];
    const auto n = [](double x) { return std::to_string(x); };
    for (int e = 0; e < 3; ++e) {
      const int fault = 101 + e;
      const double c = e == 0 ? count101 : e == 1 && s.day == 27 ? 4 : 0;
      rows[40 + e] = "," + std::to_string(fault) + "," + n(c / 100) + "," + n(c) + ",,,," +
                     std::to_string(fault) + "," + n(c / 100) + "," + n(2 * c) + ",,," +
                     std::to_string(fault) + "," + n(3 * c) + "," + n(4 * c);
    }
    std::string text;
    for (const std::string& r : rows) text += r + "\n";
    return text;
  }
  static std::string archiveName(Shift s) {
    return "T_F(dM1_2212" + std::to_string(s.day) + "_0" + std::to_string(s.number) + ")";
  }
  void archived(Shift s) { data.write(archiveName(s) + ".csv", sheet(s, place(s))); }
  void keySheet(int key, Shift s) { data.write("T_" + std::to_string(key) + "d.csv", sheet(s, place(s))); }

  // Fault 101's counts in the earlier shifts, oldest first; -1 for a shift not read.
  std::vector<double> counts(const EarlierShifts& e, long long fault = 101) {
    std::vector<double> out;
    for (const std::optional<FaultFigures>& f : e.of(fault)) out.push_back(f ? f->count : -1);
    return out;
  }
  std::vector<std::string> sources(const EarlierShifts& e) {
    std::vector<std::string> out;
    for (const EarlierShift& s : e.shifts) out.push_back(s.source);
    return out;
  }
};

TEST_F(EarlierShiftsTest, TheRunningShiftsAreTheKeysThenTheArchive) {
  const EarlierShifts e = reader.read(control);
  EXPECT_EQ(counts(e), (std::vector<double>{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(sources(e),
            (std::vector<std::string>{"T_F(dM1_221224_03)", "T_7d", "T_6d", "T_5d", "T_4d", "T_3d", "T_2d"}));
  EXPECT_EQ(e.shifts[0].selection, "24122203");
  EXPECT_EQ(e.shifts[0].key, 0);
  EXPECT_EQ(e.shifts[6].key, 2);
  EXPECT_DOUBLE_EQ(e.of(101)[6]->duration, 0.09);
  // A fault none of them had is read as zero, not as missing.
  EXPECT_EQ(counts(e, 102), (std::vector<double>{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EarlierShiftsTest, AnEarlierKeyGoesOnDownTheKeysAndIntoTheArchiveWithGapsKeptInPlace) {
  data.write(archiveName({24, 2}) + ".csv", "not,a,shift\n");  // does not fit the mode
  const EarlierShifts e = reader.read(control, {3, ""});       // 26 Dec shift 2
  EXPECT_EQ(counts(e), (std::vector<double>{1, -1, 3, 4, 5, 6, 7}));
  EXPECT_EQ(e.shifts[1].source, archiveName({24, 2}));
  EXPECT_FALSE(e.shifts[1].read);
  EXPECT_EQ(e.shifts[3].key, 7);
  EXPECT_EQ(e.shifts[6].key, 4);
}

TEST_F(EarlierShiftsTest, AnArchivedShiftHasTheArchivedShiftsBeforeItByDayAndNumber) {
  const EarlierShifts e = reader.read(control, {8, "25122202"});
  // 23 Dec is not in the archive: its three shifts keep their places, with no sheet.
  EXPECT_EQ(counts(e), (std::vector<double>{-1, -1, -1, 1, 2, 3, 4}));
  EXPECT_EQ(e.shifts[0].selection, "23122201");
  EXPECT_EQ(e.shifts[0].source, "");
  EXPECT_EQ(e.shifts[6].source, archiveName({25, 1}));
  // Across the year: the shift before 1 Jan shift 1 is 31 Dec shift 3.
  EXPECT_EQ(reader.read(control, {8, "01012301"}).shifts[6].selection, "31122203");
  // A selection that names no day has nothing before it.
  EXPECT_EQ(counts(reader.read(control, {8, "99999999"})), (std::vector<double>(7, -1)));
}

TEST_F(EarlierShiftsTest, PastTheKeysNothingIsGuessedWhenTheLastKeyIsNotArchived) {
  std::string moved = sheet({25, 1}, 4);  // 25 Dec shift 1, but starting an hour early
  moved.replace(moved.find("06:00:00,14"), 8, "05:00:00");
  data.write("T_7d.csv", moved);
  EXPECT_EQ(counts(reader.read(control)), (std::vector<double>{-1, 4, 5, 6, 7, 8, 9}));
}

TEST_F(EarlierShiftsTest, WhileTheArchiveIsOffKeyEightIsTheSeventhShiftBefore) {
  control.view.ArchivMaxAgeInDays = 0;
  keySheet(8, {24, 3});
  const EarlierShifts e = reader.read(control);
  EXPECT_EQ(counts(e), (std::vector<double>{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(e.shifts[0].source, "T_8d");
  // Nor is an archive date an archived shift then: key 8 is the oldest key.
  EXPECT_EQ(counts(reader.read(control, {8, "25122202"})), (std::vector<double>(7, -1)));
}

TEST_F(EarlierShiftsTest, EachModeReadsItsOwnColumns) {
  control.view.Modus = 2;
  EXPECT_EQ(counts(reader.read(control)), (std::vector<double>{6, 8, 10, 12, 14, 16, 18}));
  control.view.Modus = 3;
  control.view.WithRejectCounter = kTrue;
  const EarlierShifts rejects = reader.read(control);
  EXPECT_EQ(counts(rejects), (std::vector<double>{9, 12, 15, 18, 21, 24, 27}));
  EXPECT_DOUBLE_EQ(rejects.of(101)[6]->counter, 36);
  EXPECT_DOUBLE_EQ(rejects.of(101)[6]->duration, 0);
  // Without the counter the table has one field less, and the sheet still fits.
  control.view.WithRejectCounter = kFalse;
  EXPECT_DOUBLE_EQ(reader.read(control).of(101)[6]->counter, 0);
}

TEST_F(EarlierShiftsTest, ASheetIsAskedAgainOnlyAfterItChanged) {
  int told = 0;
  reader.onChanged = [&] { ++told; };
  reader.read(control);
  library.dispatchPending();  // the first data of each connection
  reader.read(control);
  told = 0;
  const std::uint64_t asked = reader.requests();
  EXPECT_FALSE(reader.changed());
  EXPECT_EQ(counts(reader.read(control))[6], 9);
  EXPECT_EQ(reader.requests(), asked);

  data.write("T_2d.csv", sheet({26, 3}, 90));
  library.filesChanged();
  library.dispatchPending();
  EXPECT_TRUE(reader.changed());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(counts(reader.read(control))[6], 90);
  EXPECT_EQ(reader.requests(), asked + 1);
  EXPECT_FALSE(reader.changed());

  // A sheet that goes missing is not read; one that comes back is, at the next read.
  std::filesystem::remove(data.path() / "T_3d.csv");
  library.filesChanged();
  library.dispatchPending();
  EXPECT_EQ(counts(reader.read(control))[5], -1);
  keySheet(3, {26, 2});
  library.filesChanged();
  library.dispatchPending();
  EXPECT_EQ(counts(reader.read(control))[5], 8);
}

}  // namespace
}  // namespace qmv
