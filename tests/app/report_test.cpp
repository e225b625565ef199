// The shift report's pieces that its end-to-end test (tests/tools/report.sh) does not pin down: the
// Pareto's order and cumulative share, and the print key's failures as the operator is told them.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app_support.h"
#include "report/panel_report.h"
#include "report/shift_report.h"

namespace qmv::test {
namespace {

EntryFigures entry(const std::string& number, const std::string& count, double days) {
  EntryFigures f;
  f.number = number;
  f.designation = "fault " + number;
  f.count = count;
  f.hasSecond = f.secondIsDuration = true;
  f.secondValue = days;
  return f;
}

TEST(ReportPareto, LargestFirstWithTheShareOfTheWholeTable) {
  TableRows rows;
  rows.valid = true;
  rows.hasSecond = rows.secondIsDuration = true;
  // Ordered by count as the panel orders them; the duration's order is another.
  rows.entries = {entry("7", "10", 0.01), entry("3", "6", 0.04), entry("9", "3", 0), entry("4", "1", 0.05),
                  entry("5", "0", 0)};
  const std::vector<report::ParetoBar> byCount = report::paretoOf(rows, false, 3);
  ASSERT_EQ(byCount.size(), 3u);
  EXPECT_EQ(byCount[0].number, "7");
  EXPECT_EQ(byCount[2].number, "9");
  // The share is of all 20 counts, not of the three bars shown.
  EXPECT_DOUBLE_EQ(byCount[0].cumulativeShare, 0.5);
  EXPECT_DOUBLE_EQ(byCount[2].cumulativeShare, 19.0 / 20);

  const std::vector<report::ParetoBar> byDuration = report::paretoOf(rows, true);
  // Entries without a duration have no bar.
  ASSERT_EQ(byDuration.size(), 3u);
  EXPECT_EQ(byDuration[0].number, "4");
  EXPECT_EQ(byDuration[1].number, "3");
  EXPECT_DOUBLE_EQ(byDuration[2].cumulativeShare, 1.0);
  EXPECT_TRUE(report::paretoOf(TableRows{}, false).empty());
}

class PrintKey : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = sampleRuntime(temp);
    runtime->start();
    runtime->show();
    runtime->settle();
  }
  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
};

TEST_F(PrintKey, AFolderThatCannotBeMadeIsToldWithTheFolder) {
  panel::PanelReport report(*runtime);
  temp.write("blocked", "a file where the folder would be");
  report.setKey(2, temp.path() / "blocked" / "reports", "");
  QSignalSpy failed(&report, &panel::PanelReport::reportFailed);
  QSignalSpy written(&report, &panel::PanelReport::reported);
  report.printShown();
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(written.count(), 0);
  EXPECT_TRUE(failed[0][1].toString().contains(QString::fromStdString((temp.path() / "blocked").string())))
      << failed[0][1].toString().toStdString();
}

TEST_F(PrintKey, AProgramThatCannotStartIsToldAfterTheReportIsWritten) {
  panel::PanelReport report(*runtime);
  report.setKey(2, temp.path() / "reports", (temp.path() / "no-such-printer").string() + " -d room");
  QSignalSpy failed(&report, &panel::PanelReport::reportFailed);
  QSignalSpy written(&report, &panel::PanelReport::reported);
  report.printShown();
  ASSERT_EQ(written.count(), 1);
  EXPECT_TRUE(std::filesystem::exists(written[0][0].toString().toStdString()));
  // Started beside the GUI thread: its failure comes as an event.
  ASSERT_TRUE(failed.count() == 1 || failed.wait(5000));
  EXPECT_TRUE(failed[0][1].toString().contains(QStringLiteral("no-such-printer")))
      << failed[0][1].toString().toStdString();
}

}  // namespace
}  // namespace qmv::test
