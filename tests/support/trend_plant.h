#pragma once
// The sample plant with sheets whose earlier shifts are known and the trend switched on, for the
// tests of the rows' trend. Alarms 1 to 3 alone occur (every other alarm is zero in every sheet);
// over the shifts before the running one (the archived 24 Dec shift 3, then keys 7 to 2) and in the
// running shift itself their counts are:
//
//   alarm 1   5 6 7 5 6 7 6   now 6    usual: no mark
//   alarm 2   0 0 0 0 0 0 0   now 3    new
//   alarm 3   2 2 2 2 2 2 2   now 20   worse
//
// and each duration is the count in thousandths of a day.

#include <array>
#include <filesystem>
#include <string>

namespace qmv::test {

inline constexpr std::array<std::array<int, 8>, 3> kTrendPlantCounts{{
    {5, 6, 7, 5, 6, 7, 6, 6},
    {0, 0, 0, 0, 0, 0, 0, 3},
    {2, 2, 2, 2, 2, 2, 2, 20},
}};

// Makes the plant in `folder` (a copy of the sample with its pictures); `trend` writes the key that
// switches the trend on.
void makeTrendPlant(const std::filesystem::path& sample, const std::filesystem::path& folder,
                    bool trend = true);

}  // namespace qmv::test
