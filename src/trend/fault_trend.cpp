#include "trend/fault_trend.h"

#include <cmath>

namespace qmv::trend {

namespace {

// The terms of the Poisson distribution around its mode, each relative to the mode's, until they
// fall below what a double can add to the sum.
constexpr double kNegligible = 1e-18;

}  // namespace

double poissonAtLeast(double mean, double k) {
  k = std::ceil(k);
  if (k <= 0) return 1;
  if (mean <= 0) return 0;
  const double mode = std::floor(mean);
  // The sum below k and the sum from k, both relative to the mode's term (its own size cancels).
  // Away from the mode the terms only shrink, so the walk stops where they no longer count.
  double below = 0, from = 0;
  double term = 1;
  for (double j = mode; j >= 0; --j) {
    (j < k ? below : from) += term;
    if (term < kNegligible) break;
    term *= j / mean;  // p(j-1) = p(j) * j / mean
  }
  term = 1;
  for (double j = mode + 1;; ++j) {
    term *= mean / j;  // p(j) = p(j-1) * mean / j
    (j < k ? below : from) += term;
    if (term < kNegligible) break;
  }
  return from / (below + from);
}

double poissonUpperBound(double mean, double level) {
  if (mean <= 0) return 1;  // any occurrence is more than a mean of none
  // The 1 % point lies above the mean plus two standard deviations (the normal's 2.33, and the
  // Poisson leans right): start there, step down should it not, then walk up.
  double k = std::floor(mean + 2 * std::sqrt(mean));
  while (k > 0 && poissonAtLeast(mean, k - 1) < level) --k;
  while (poissonAtLeast(mean, k) >= level) ++k;
  return k;
}

Judgement judgeCount(std::span<const std::optional<double>> earlier, double now) {
  Judgement j;
  double sum = 0;
  for (const auto& count : earlier) {
    if (!count) continue;
    ++j.earlierShifts;
    sum += *count;
  }
  if (j.earlierShifts == 0) return j;
  j.mean = sum / j.earlierShifts;
  if (now <= 0) return j;
  if (sum == 0)
    j.mark = Mark::New;
  else if (now >= poissonUpperBound(j.mean))
    j.mark = Mark::Worse;
  return j;
}

}  // namespace qmv::trend
