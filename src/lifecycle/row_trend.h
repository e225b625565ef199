#pragma once
// Each row's trend: the fault's figure in the seven shifts before the one shown, oldest first, and
// its mark ("new", "worse" than usual). Opt-in: the key Show of the section [Trend] in the
// component's own INI file (QMV_VazezeDur\QMV_VazezeDur.ini); off when absent, and then nothing is
// read and nothing is drawn.
//
// The figure follows the sort key: what the Zeit column shows (durations, the reject counter) while
// it orders the table, else the count. The marks judge the count alone (trend/fault_trend.h).
// The earlier shifts are read again only when one of their sheets changed or the shift, mode or
// machine shown did; a delivery of new data also tries the shifts that could not be read before,
// since their sheets may have appeared.

#include <array>
#include <optional>
#include <string>

#include "lifecycle/earlier_shifts.h"
#include "trend/fault_trend.h"

namespace qmv {

struct Control;

inline constexpr int kTrendRows = 19;

// Which figure a row's trend shows.
enum class TrendFigure { Count, Duration, Counter };

struct RowTrend {
  bool shown = false;                                         // the row shows an entry
  double fault = 0;                                           // its number
  double now = 0;                                             // its figure in the shift shown
  std::array<std::optional<double>, kEarlierShifts> earlier;  // none: that shift was not read
  TrendFigure figure = TrendFigure::Count;                    // durations are in days
  trend::Judgement judgement;
};

using RowTrends = std::array<RowTrend, kTrendRows>;

// Whether the component's INI file switches the trend on.
bool trendSwitchedOn(Control& c);

class TrendView {
 public:
  // Reads the earlier shifts again when they or the view changed; `delivered`: new data came, so
  // shifts not read before are tried again.
  void refresh(const Control& c, bool delivered);
  // Rows 1..19 (index 0..18) as the control shows them now.
  RowTrends rows(const Control& c);
  const EarlierShifts& earlier() const { return earlier_; }
  std::uint64_t reads() const { return reads_; }

 private:
  static std::string viewKey(const Control& c);

  EarlierShiftsReader reader_;
  EarlierShifts earlier_;
  std::string key_;  // the view the earlier shifts were read for
  bool allRead_ = false;
  std::uint64_t reads_ = 0;
};

}  // namespace qmv
