/*
 * Checks how the source names offered by the data library become a list of archived shifts, and
 * how an entry of that list leads back to the source it stands for. The tests fill
 * tp.data.sourceNames, pass archivedShifts a fixed day instead of the clock's, and compare the
 * selections it returns. A source name carries the date as year, month, day, while a selection has
 * day, month, year and then the shift, so 221225_03 becomes 25122203.
 */
#include "data/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/shift_change.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

struct Archive : test::ControlFixture {
  Archive() {
    view().Topic = "QMV_M1";
    view().MachinePrefix = "M1";
    view().ArchivMaxAgeInDays = 3650;
    view().DateFormat = 1;
  }
  std::vector<std::string> selections() {
    std::vector<std::string> out;
    for (const ArchivedShift& a : archivedShifts(control, today)) out.push_back(a.selection);
    return out;
  }
  CivilDate today{2023, 1, 10};
};

TEST_F(Archive, ListsTheMachinesArchivedShiftsNewestFirst) {
  tp.data.sourceNames = {"QMV_M1_1d",
                         "QMV_M1_F(dM1_221225_03)",
                         "QMV_M1_F(dM1_221226_01)",
                         "qmv_m1_f(dm1_230101_02)",  // names match without regard to case
                         "QMV_M1_F(dM1_221226_02)",
                         "QMV_M2_F(dM2_221227_01)",   // another machine
                         "QMV_M1_F(dM12_221227_01)",  // another machine whose prefix starts alike
                         "QMV_M1_F(dM1_221331_01)",   // no such day
                         "QMV_M1_F(dM1_2212x6_01)",
                         "QMV_M1_F(dM1_221226_01)x"};
  EXPECT_EQ(selections(), (std::vector<std::string>{"01012302", "26122202", "26122201", "25122203"}));
  const ArchivedShift newest = archivedShifts(control, today).front();
  EXPECT_EQ(newest.year, 2023);
  EXPECT_EQ(newest.month, 1);
  EXPECT_EQ(newest.day, 1);
  EXPECT_EQ(newest.shift, 2);
  EXPECT_EQ(newest.date, "01.01.2023");
}

// The age counts days back from today; the day at the limit is still offered.
TEST_F(Archive, OnlyShiftsWithinTheAgeLimitAndNoneWhileTheArchiveIsOff) {
  tp.data.sourceNames = {"QMV_M1_F(dM1_230101_01)", "QMV_M1_F(dM1_221231_03)", "QMV_M1_F(dM1_221201_01)"};
  view().ArchivMaxAgeInDays = 10;
  // Ten days back from 10 January 2023 is 31 December 2022, so that shift is the oldest one kept
  // and 1 December drops out.
  EXPECT_EQ(selections(), (std::vector<std::string>{"01012301", "31122203"}));
  view().DateFormat = 2;
  EXPECT_EQ(archivedShifts(control, today).back().date, "2022/12/31");
  view().ArchivMaxAgeInDays = 0;
  EXPECT_TRUE(selections().empty());
}

TEST_F(Archive, AListedShiftIsTheSourceItsSelectionOpens) {
  tp.data.sourceNames = {"QMV_M1_F(dM1_240229_03)"};
  // 29 February 2024 lies after today, 10 January 2023, and the shift is listed all the same: the
  // limit cuts off old days only.
  ASSERT_EQ(selections(), std::vector<std::string>{"29022403"});
  // Shift 8 together with an age limit above 0 makes shiftSourceName use ArchiveDate instead of a
  // live shift.
  view().SelectedShift = 8;
  view().ArchivMaxAgeInDays = 150;
  view().ArchiveDate = selections()[0];
  EXPECT_EQ(shiftSourceName(control), tp.data.sourceNames[0]);
}

TEST_F(Archive, NothingArchivedGivesAnEmptyList) { EXPECT_TRUE(archivedShifts(control, today).empty()); }

TEST(ArchiveSelection, IsEightDigitsOfARealDay) {
  // Only the date part is held against the calendar: shifts 00 and 99 both pass, and 29 February
  // 2024 exists.
  for (const char* good : {"22122602", "29022400", "31122299"}) EXPECT_TRUE(isArchiveSelection(good)) << good;
  // Besides wrong lengths and non-digits, these fail on the day: 2023 has no 29 February, April
  // has no 31st, and day 00 or month 00 is no date.
  for (const char* bad : {"", "2212", "221226022", "99999999", "29022300", "31042201", "0012260x", "00122602",
                          "22002602", "2212 602"})
    EXPECT_FALSE(isArchiveSelection(bad)) << bad;
}

}  // namespace
}  // namespace qmv
