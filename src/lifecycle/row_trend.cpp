/*
 * Builds the trend of each visible table row from the shifts before the one shown. The earlier
 * shifts are cached under a text key of the view, and asking for rows first brings that cache up
 * to date. Each row then takes its current figures from the control's fault table and looks its
 * fault number up in the cache.
 */
#include "lifecycle/row_trend.h"

#include <cmath>

#include "control/control.h"
#include "services/mode_table.h"
#include "services/profile_lookup.h"

namespace qmv {

namespace {

constexpr const char* kSection = "Trend";
constexpr const char* kKey = "Show";

double figureOf(const FaultFigures& f, TrendFigure figure) {
  switch (figure) {
    case TrendFigure::Duration:
      return f.duration;
    case TrendFigure::Counter:
      return f.counter;
    case TrendFigure::Count:
      break;
  }
  return f.count;
}

}  // namespace

bool trendSwitchedOn(Control& c) {
  const std::string& name = c.view.OcxName;
  try {
    return LoadIniBoolean(c.process, kSection, kKey, name + "\\" + name + ".ini", kTrue, kFalse) != 0;
  } catch (...) {
    // A failed lookup counts as switched off.
    return false;
  }
}

// The age limit and the reject counter enter only as 0 or 1, so changing the limit from 150 to 90
// days causes no new read.
std::string TrendView::viewKey(const Control& c) {
  const StatusView& v = c.view;
  return v.Topic + "\n" + v.MachinePrefix + "\n" + std::to_string(v.Modus) + "\n" +
         std::to_string(v.SelectedShift) + "\n" + v.ArchiveDate + "\n" +
         std::to_string(v.ArchivMaxAgeInDays != 0) + "\n" + std::to_string(v.WithRejectCounter != 0) + "\n" +
         std::to_string(v.NumberOfAlarms) + "," + std::to_string(v.NumberOfWarnings) + "," +
         std::to_string(v.NumberOfRejects);
}

void TrendView::refresh(const Control& c, bool delivered) {
  std::string key = viewKey(c);
  // With one shift still unread, a plain request for rows keeps the cache, while a delivery reads
  // again.
  if (key == key_ && !reader_.changed() && (allRead_ || !delivered)) return;
  earlier_ = reader_.read(c);
  ++reads_;
  key_ = std::move(key);
  allRead_ = true;
  for (const EarlierShift& s : earlier_.shifts) allRead_ = allRead_ && s.read;
}

RowTrends TrendView::rows(const Control& c) {
  refresh(c, false);
  RowTrends out;
  const StatusView& v = c.view;
  const Mode* mode = modeOf(v.Modus);
  // The cache is already refreshed here; only the rows stay empty while the data are invalid.
  if (!mode || v.DataInvalid != 0) return out;
  TrendFigure figure = TrendFigure::Count;
  if (v.Sort != 0 && showsSecond(*mode, v.WithRejectCounter))
    figure = mode->secondIsDuration ? TrendFigure::Duration : TrendFigure::Counter;
  for (int k = 1; k <= kTrendRows; ++k) {
    const int entry = v.ScrollOffset + k - 1;
    // Entries count from 0: with offset 5 and 7 entries, rows 1 and 2 show entries 5 and 6, and
    // row 3 ends the loop.
    if (v.ScrollOffset + k > v.EntryCount) break;
    RowTrend& row = out[k - 1];
    try {
      const Table& t = v.FaultTable;
      row.fault = toDouble(t.at(0, entry));
      const double count = toDouble(t.at(mode->countField, entry));
      row.now = figure == TrendFigure::Count ? count : toDouble(t.at(mode->secondField, entry));
      std::array<std::optional<double>, kEarlierShifts> counts;
      const auto earlier = earlier_.of(std::llround(row.fault));
      for (int i = 0; i < kEarlierShifts; ++i) {
        if (!earlier[i]) continue;
        counts[i] = earlier[i]->count;
        row.earlier[i] = figureOf(*earlier[i], figure);
      }
      row.figure = figure;
      // Judges the counts even when the row displays durations or the counter, which is why they
      // are collected separately.
      row.judgement = trend::judgeCount(counts, count);
      row.shown = true;
    } catch (...) {
      row = RowTrend{};  // a cell that is no number: the row shows no trend
    }
  }
  return out;
}

}  // namespace qmv
