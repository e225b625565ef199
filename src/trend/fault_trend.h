#pragma once
// How a fault of the shift shown compares with the same fault in the shifts before it: "new" when it
// occurred in none of them, "worse" when its count is above what chance explains at the earlier
// shifts' mean rate. Counts of stoppages in a shift of fixed length behave like a Poisson count, so
// the test is the Poisson upper bound at 1 %: a count is worse when a Poisson count of the earlier
// mean reaches it or more in under 1 % of shifts. Durations have no such model (one long stop would
// mark a fault for good), so they are drawn in the trend but never judged. Plain standard library:
// the panel's row, the dump, the browser and the shift report use the same judgement.

#include <optional>
#include <span>

namespace qmv::trend {

inline constexpr double kWorseLevel = 0.01;

enum class Mark { None, New, Worse };

struct Judgement {
  Mark mark = Mark::None;
  double mean = 0;  // the fault's mean count over the earlier shifts that were read
  int earlierShifts = 0;
  bool operator==(const Judgement&) const = default;
};

// The earlier shifts' counts of the fault, oldest first; none where that shift's sheet could not be
// read (it counts neither way). No earlier shift read: no mark, there is nothing to compare with.
Judgement judgeCount(std::span<const std::optional<double>> earlier, double now);

// P(X >= k) for X Poisson with the given mean; exact for any mean (summed in log space around the
// mode, so a mean of thousands neither underflows nor costs more than a few hundred terms).
double poissonAtLeast(double mean, double k);

// The smallest count that is worse than usual at the mean: P(X >= it) < level.
double poissonUpperBound(double mean, double level = kWorseLevel);

}  // namespace qmv::trend
