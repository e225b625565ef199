// The rows' trend on the page and in the dump, on a plant whose earlier shifts are known
// (support/trend_plant.h), at each of the panel's resolutions; and nothing of it while it is off.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app_support.h"
#include "support/trend_plant.h"
#include "view/dump.h"
#include "view/panel_widget.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

// The plant with the trend on and the same plant with it off, made once for all the tests.
const fs::path& plant(bool trend) {
  static TempDir folder;
  static const fs::path on = [] {
    makeTrendPlant(sampleProject(), folder.path() / "on", true);
    return folder.path() / "on";
  }();
  static const fs::path off = [] {
    makeTrendPlant(sampleProject(), folder.path() / "off", false);
    return folder.path() / "off";
  }();
  return trend ? on : off;
}

std::unique_ptr<panel::PanelRuntime> plantRuntime(bool trend, int resolution) {
  ensureApplication();
  RuntimeConfig config;
  config.project = plant(trend);
  config.resolution = resolution;
  auto runtime = std::make_unique<panel::PanelRuntime>(config, true);
  runtime->start();
  runtime->show();
  runtime->settle();
  return runtime;
}

QJsonObject dump(panel::PanelRuntime& runtime) {
  const std::optional<RowTrends> trend = runtime.trendRows();
  return QJsonDocument::fromJson(
             panel::dumpJson(runtime.control().ui, runtime.control().screen(), trend ? &*trend : nullptr))
      .object();
}

QJsonArray numbers(std::initializer_list<double> values) {
  QJsonArray out;
  for (double v : values) out.append(v);
  return out;
}

class TrendPage : public ::testing::TestWithParam<int> {};

TEST_P(TrendPage, TheDumpHoldsEachRowsEarlierCountsAndMark) {
  auto runtime = plantRuntime(true, GetParam());
  const QJsonArray rows = dump(*runtime)["trend"].toArray();
  ASSERT_EQ(rows.size(), 3);
  struct Expected {
    int fault;
    double now;
    QJsonArray earlier;
    const char* mark;
  };
  const Expected expected[] = {{3, 20, numbers({2, 2, 2, 2, 2, 2, 2}), "worse"},
                               {1, 6, numbers({5, 6, 7, 5, 6, 7, 6}), ""},
                               {2, 3, numbers({0, 0, 0, 0, 0, 0, 0}), "new"}};
  for (int k = 0; k < 3; ++k) {
    const QJsonObject row = rows[k].toObject();
    EXPECT_EQ(row["row"].toInt(), k + 1);
    EXPECT_EQ(row["fault"].toInt(), expected[k].fault);
    EXPECT_EQ(row["now"].toDouble(), expected[k].now);
    EXPECT_EQ(row["earlier"].toArray(), expected[k].earlier) << k;
    EXPECT_EQ(row["mark"].toString(), expected[k].mark);
    EXPECT_EQ(row["figure"].toString(), "count");
  }
}

// On, the trend draws inside the designations of the rows that show one, and nowhere else; the
// header (its clock) aside, the page is the one drawn while it is off.
TEST_P(TrendPage, DrawsInsideTheDesignationsOnly) {
  auto on = plantRuntime(true, GetParam());
  auto off = plantRuntime(false, GetParam());
  EXPECT_FALSE(dump(*off).contains("trend"));
  panel::PanelPainter painter(on->paths(), panel::QtHost::kTwipsPerPixel);
  const QImage a = panel::renderPage(*on, painter), b = panel::renderPage(*off, painter);
  ASSERT_EQ(a.size(), b.size());
  const Elements& ui = on->control().ui;
  const QRect header = painter.pixels(ui.Header);
  QRegion trend;
  for (int k = 1; k <= 3; ++k) trend += painter.pixels(ui.Bezeichnung(k));
  int inside = 0, outside = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (header.contains(x, y) || a.pixel(x, y) == b.pixel(x, y)) continue;
      ++(trend.contains(QPoint(x, y)) ? inside : outside);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

// An earlier shift's sheet that changes while the panel runs: its watcher has the library announce
// it, the earlier shifts are read again, and the row's trend shows the new count.
TEST(TrendLive, AnEarlierSheetThatChangesIsReadAgain) {
  TempDir temp;
  makeTrendPlant(sampleProject(), temp.path() / "plant", true);
  ensureApplication();
  RuntimeConfig config;
  config.project = temp.path() / "plant";
  panel::PanelRuntime runtime(config, true);
  runtime.start();
  runtime.show();
  runtime.settle();
  const std::uint64_t reads = runtime.trend()->reads();
  std::string text = temp.read("plant/Data/QMV_M1_2d.csv");
  // Alarm 3 (row 43) came twice in key 2's shift; now twelve times.
  const std::size_t row = text.find("\n,3,") + 1;
  const std::size_t count = text.find(',', row + 3) + 1;  // past the number and the duration
  text.replace(count, text.find(',', count) - count, "12");
  temp.write("plant/Data/QMV_M1_2d.csv", text);
  const auto alarm3 = [&] { return (*runtime.trendRows())[0].earlier[6].value_or(-1); };
  EXPECT_TRUE(runtime.waitFor([&] { return alarm3() == 12; }, 5000)) << alarm3();
  EXPECT_GT(runtime.trend()->reads(), reads);
  EXPECT_EQ((*runtime.trendRows())[0].judgement.mark, trend::Mark::Worse);  // 20 against a mean of 3.4
}

INSTANTIATE_TEST_SUITE_P(Resolutions, TrendPage, ::testing::Values(800, 1024, 1280),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace qmv::test
