#pragma once
// What a display mode is: one row of kModes for each of the three modes (1 Status: alarms,
// 2 Warnings, 3 Rejects). Every procedure looks its mode up here instead of comparing Modus with
// numbers. A Modus outside 1..3 has no row: modeOf gives null, and a procedure then does what it
// does without a mode (mostly nothing).
//
// Fields of an entry of the fault table: 0 is the fault number; a mode shows one value in the
// Zahl column (a count, also its count bar) and, where it has one, a second in the Zeit column
// (a duration in days, or the reject counter's count; also the time bar).

#include <array>
#include <cstdint>
#include <span>

#include "platform/checked16.h"
#include "platform/forms/element.h"
#include "services/status_view.h"

namespace qmv {

// The value columns 1 Zahl, 2 Zeit, 3 MTBF, 4 MPBF and the bar area, in twips. A width of 0: the
// mode does not set the column, which keeps what an earlier mode gave it.
struct ModeColumns {
  float left[4];
  float width[4];
  float barLeft, barWidth;
};

struct Mode {
  std::int16_t number;  // the Modus value, also the number of its mode key

  // Texts: designation keys are prefix + MachinePrefix + "." + fault number.
  const char* textPrefix;
  const char* headingKey;
  const char* presetsSection;  // follows the MachinePrefix: "M1_QMV_Status"
  std::int16_t defaultZoom;    // when the presets hold none

  // The statistics item: the entries' columns from row 41 down to the table size + 40, starting
  // at `firstColumn`, one column per field; then `extraRanges`.
  char firstColumn;
  const char* extraRanges;
  std::int16_t requests;  // how often one fetch asks for the table; the last answer is kept
  bool fetchesRunTimeAndOutput;

  // The configured table size: the member it is kept in, its key in the program INI, the least
  // size, and whether the layout reads it before the columns.
  std::int16_t StatusView::*tableSize;
  const char* tableSizeKey;
  std::int16_t tableSizeMinimum;
  bool tableSizeFirst;

  // Values.
  std::int16_t countField;
  std::int16_t secondField;
  bool secondIsDuration;    // hh:mm:ss in Zeit, the time bar against Zoom minutes
  bool secondNeedsCounter;  // shown only with the plant's reject counter
  bool gathersEntries;      // entries with a value are gathered to the front, else only counted
  bool showsMtbf;           // MTBF and MPBF columns, from the run time and the output count
  bool highlightsFirstFault;

  // Scale and zoom: the captions stand at the thirds of the bar area, else at its middle.
  bool scaleInThirds;
  std::span<const std::int16_t> zoomLadder;  // ascending; its ends are the zoom keys' limits

  // Look.
  forms::Alignment zeitAlignment;
  const char* picturePart[2];  // of the background picture: [F scheme, H scheme]
  ModeColumns columns[2];      // [800, the large screens]
  bool setsStripes;
};

inline constexpr std::array<std::int16_t, 12> kMinutesLadder = {3,   6,   15,  30,   60,   90,
                                                                180, 360, 750, 1500, 3000, 6000};
inline constexpr std::array<std::int16_t, 9> kCountsLadder = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000};

inline constexpr std::int16_t kFirstEntryRow = 41;

// clang-format off
inline constexpr std::array<Mode, 3> kModes = {{
    {1, "Alarms.", "@QMV_Status.0", "_QMV_Status", 60,
     'B', ",B15,F38", 1, true,
     &StatusView::NumberOfAlarms, "NumberOfAlarms", 256, false,
     2, 1, true, false, false, true, true,
     true, kMinutesLadder,
     forms::Alignment::Centre, {"_F_S_", "_H_S_"},
     {{{8340, 8985, 10050, 10560}, {525, 930, 390, 795}, 5085, 3165},
      {{13380, 14400, 16080, 16890}, {825, 1485, 615, 1245}, 8225, 5010}},
     true},
    {2, "Warnings.", "@QMV_Warnings.0", "_QMV_Warnings", 60,
     'H', "", 2, false,
     &StatusView::NumberOfWarnings, "NumberOfWarnings", 160, false,
     2, 1, true, false, false, false, false,
     true, kMinutesLadder,
     forms::Alignment::Centre, {"_F_W_", "_H_W_"},
     {{{8340, 9270, 0, 0}, {810, 930, 0, 0}, 5085, 3165},
      {{13380, 14850, 0, 0}, {1275, 1485, 0, 0}, 8225, 5010}},
     false},
    {3, "Rejects.", "@QMV_Reject.0", "_QMV_Rejects", 50,
     'M', "", 1, false,
     &StatusView::NumberOfRejects, "NumberOfRejects", 48, true,
     1, 2, false, true, true, false, false,
     false, kCountsLadder,
     forms::Alignment::Right, {"_F_R_", "_H_R_"},
     {{{8340, 9270, 0, 0}, {810, 810, 0, 0}, 5085, 3165},
      {{13380, 14850, 0, 0}, {1275, 1275, 0, 0}, 8225, 5010}},
     false},
}};
// clang-format on

// The row of `modus`, or null for a Modus outside the modes.
constexpr const Mode* modeOf(std::int16_t modus) {
  for (const Mode& m : kModes)
    if (m.number == modus) return &m;
  return nullptr;
}

// Whether the mode shows its second value (Zeit column, time bar) with this plant's counter.
constexpr bool showsSecond(const Mode& m, Flag withRejectCounter) {
  return !m.secondNeedsCounter || withRejectCounter != 0;
}

// The last field of an entry the mode's table holds.
constexpr std::int16_t lastField(const Mode& m, Flag withRejectCounter) {
  if (!showsSecond(m, withRejectCounter)) return m.countField;
  return m.countField > m.secondField ? m.countField : m.secondField;
}

// The field that orders the table: Sort true orders by what Zeit shows, false by what Zahl shows.
constexpr std::int16_t orderField(const Mode& m, Flag sort, Flag withRejectCounter) {
  return sort != 0 && showsSecond(m, withRejectCounter) ? m.secondField : m.countField;
}

// The zoom ladder of `modus`; a Modus outside the modes zooms along the counts.
constexpr std::span<const std::int16_t> zoomLadderOf(std::int16_t modus) {
  const Mode* m = modeOf(modus);
  return m ? m->zoomLadder : std::span<const std::int16_t>(kCountsLadder);
}

}  // namespace qmv
