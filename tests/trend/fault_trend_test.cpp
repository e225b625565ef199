#include "trend/fault_trend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace qmv::trend {
namespace {

// P(X >= k) summed directly, for small means where that is exact enough.
double directAtLeast(double mean, int k) {
  double below = 0, term = std::exp(-mean);
  for (int j = 0; j < k; ++j) {
    below += term;
    term *= mean / (j + 1);
  }
  return 1 - below;
}

TEST(FaultTrendTest, PoissonTailMatchesTheDirectSum) {
  for (double mean : {0.2, 1.0, 3.5, 12.0, 40.0})
    for (int k : {0, 1, 2, 5, 10, 30, 60})
      EXPECT_NEAR(poissonAtLeast(mean, k), directAtLeast(mean, k), 1e-12) << mean << " " << k;
}

TEST(FaultTrendTest, UpperBoundAtOnePercent) {
  struct Case {
    double mean, bound;
  };
  // Poisson 99 % points: P(X >= bound) < 1 % <= P(X >= bound - 1).
  for (Case c : {Case{1.0 / 7, 2}, {1, 5}, {2, 7}, {10, 19}, {1000, 1075}}) {
    EXPECT_EQ(poissonUpperBound(c.mean), c.bound) << c.mean;
    EXPECT_LT(poissonAtLeast(c.mean, c.bound), kWorseLevel);
    EXPECT_GE(poissonAtLeast(c.mean, c.bound - 1), kWorseLevel);
  }
  // A mean of hundreds of thousands neither underflows nor hangs.
  EXPECT_GT(poissonUpperBound(250000), 250000 + 2 * 500);
  EXPECT_LT(poissonUpperBound(250000), 250000 + 3 * 500);
}

TEST(FaultTrendTest, MarksNewWorseOrNothing) {
  using Counts = std::vector<std::optional<double>>;
  struct Case {
    Counts earlier;
    double now;
    Mark mark;
    double mean;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0}, 1, Mark::New, 0},
      {{std::nullopt, 0, std::nullopt}, 3, Mark::New, 0},  // unread shifts count neither way
      {{0, 0, 0}, 0, Mark::None, 0},                       // absent now: nothing to mark
      {{}, 5, Mark::None, 0},                              // nothing to compare with
      {{std::nullopt, std::nullopt}, 5, Mark::None, 0},
      {{2, 2, 2, 2, 2, 2, 2}, 6, Mark::None, 2},  // 6 at a mean of 2: 1.7 % of shifts, chance
      {{2, 2, 2, 2, 2, 2, 2}, 7, Mark::Worse, 2},
      {{1, 0, 0, 0, 0, 0, 0}, 2, Mark::Worse, 1.0 / 7},
      {{1, 0, 0, 0, 0, 0, 0}, 1, Mark::None, 1.0 / 7},
  };
  for (const Case& c : cases) {
    const Judgement j = judgeCount(c.earlier, c.now);
    EXPECT_EQ(j.mark, c.mark) << c.now;
    EXPECT_DOUBLE_EQ(j.mean, c.mean) << c.now;
  }
  EXPECT_EQ(judgeCount(Counts{std::nullopt, 4, 2}, 3).earlierShifts, 2);
}

}  // namespace
}  // namespace qmv::trend
