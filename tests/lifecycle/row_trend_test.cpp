/*
 * Runs a whole project runtime on a headless host over a generated plant and checks the trend
 * figures it gives for each table row. Each test first calls run(), which builds the plant, starts
 * and shows the runtime and lets it settle; only then are rows asked for. A later change of sort
 * key or shift is made on the runtime's control, and the next trendRows() call reflects it.
 */
#include "lifecycle/row_trend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "lifecycle/headless_host.h"
#include "lifecycle/project_runtime.h"
#include "support/fake_platform.h"
#include "support/trend_plant.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

fs::path sample() {
  // Without the variable the sample is looked for under the current directory.
  const char* source = std::getenv("QMV_SOURCE_DIR");
  return fs::path(source ? source : ".") / "sample";
}

struct RowTrendTest : ::testing::Test {
  test::TempDir temp;
  // Declared after temp and so destroyed before it: the runtime never outlives the object that
  // holds its project directory.
  std::unique_ptr<ProjectRuntime> runtime;

  void run(bool trend) {
    test::makeTrendPlant(sample(), temp.path() / "plant", trend);
    RuntimeConfig config;
    config.project = temp.path() / "plant";
    runtime = std::make_unique<ProjectRuntime>(config, [](const fs::path& project) {
      return std::make_unique<HeadlessHost>(project, "test", HeadlessHost::Messages::Held);
    });
    runtime->start();
    runtime->show();
    runtime->settle();
  }
  static std::vector<double> earlier(const RowTrend& row) {
    std::vector<double> out;
    // A shift without a value becomes -1, so a gap keeps its place in the list and can't pass for
    // a real count.
    for (const std::optional<double>& v : row.earlier) out.push_back(v ? *v : -1);
    return out;
  }
};

TEST_F(RowTrendTest, EachRowHasItsFaultsEarlierCountsAndMark) {
  run(true);
  const std::optional<RowTrends> rows = runtime->trendRows();
  ASSERT_TRUE(rows);
  // Ordered by count: alarm 3 (20), alarm 1 (6), alarm 2 (3); no further rows.
  const RowTrend& worse = (*rows)[0];
  const RowTrend& usual = (*rows)[1];
  const RowTrend& fresh = (*rows)[2];
  ASSERT_TRUE(worse.shown && usual.shown && fresh.shown);
  EXPECT_FALSE((*rows)[3].shown);
  EXPECT_EQ(worse.fault, 3);
  EXPECT_EQ(worse.now, 20);
  EXPECT_EQ(earlier(worse), (std::vector<double>(7, 2)));
  EXPECT_EQ(worse.judgement.mark, trend::Mark::Worse);
  EXPECT_EQ(usual.fault, 1);
  EXPECT_EQ(earlier(usual), (std::vector<double>{5, 6, 7, 5, 6, 7, 6}));
  EXPECT_EQ(usual.judgement.mark, trend::Mark::None);
  // (5 + 6 + 7 + 5 + 6 + 7 + 6) / 7 = 42 / 7 = 6.
  EXPECT_DOUBLE_EQ(usual.judgement.mean, 6);
  EXPECT_EQ(fresh.fault, 2);
  EXPECT_EQ(fresh.judgement.mark, trend::Mark::New);
  EXPECT_EQ(usual.figure, TrendFigure::Count);
}

TEST_F(RowTrendTest, TheFiguresFollowTheSortKeyWhileTheMarksJudgeCounts) {
  run(true);
  runtime->control().view.Sort = kTrue;
  const RowTrend usual = (*runtime->trendRows())[1];
  EXPECT_EQ(usual.figure, TrendFigure::Duration);
  EXPECT_DOUBLE_EQ(*usual.earlier[0], 0.005);
  EXPECT_DOUBLE_EQ(usual.now, 0.006);
  EXPECT_EQ((*runtime->trendRows())[0].judgement.mark, trend::Mark::Worse);
}

TEST_F(RowTrendTest, ReadsTheEarlierShiftsOnlyWhenTheyOrTheViewChanged) {
  run(true);
  TrendView& trend = *runtime->trend();
  // The baseline is taken after run(), so only later reads count: repeated calls and a file change
  // add none, a new shift adds one at the next trendRows().
  const std::uint64_t reads = trend.reads();
  for (int i = 0; i < 3; ++i) runtime->trendRows();
  runtime->library().filesChanged();
  runtime->settle();
  EXPECT_EQ(trend.reads(), reads);
  runtime->control().view.SelectedShift = 3;
  runtime->trendRows();
  EXPECT_EQ(trend.reads(), reads + 1);
  // Key 3's shifts before it: keys 4 to 7 and three archived ones, of which the plant knows one.
  EXPECT_EQ(trend.earlier().shifts[2].selection, "24122203");
}

TEST_F(RowTrendTest, OffWhenTheKeyIsAbsent) {
  run(false);
  EXPECT_FALSE(runtime->trendRows());
  EXPECT_EQ(runtime->trend(), nullptr);
}

}  // namespace
}  // namespace qmv
