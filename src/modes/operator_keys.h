#pragma once
// The table's own keys: zoom along the mode's ladder, sort order, scroll position and marks. Zoom,
// sort order and marks are presets of the current mode and are saved at once.

#include <cstdint>

namespace qmv {

struct Control;

// Key 1 one step down the ladder (larger bars), key 2 one step up; then save and redraw.
void ZoomTaste_Click(Control& c, std::int16_t index);
// Key 1 orders by the Zeit column, key 2 by Zahl; a change is saved and fetched again.
void SortTaste_Click(Control& c, std::int16_t index);
// The first row shows entry `position` (1-based); the table is redrawn, not fetched.
void ScrollBar_NeuePos(Control& c, std::int16_t position);
// Marks or unmarks the fault shown in row `index`; then save and fetch.
void MTaste_Click(Control& c, std::int16_t index);

inline constexpr const char* kAllMarksInUse = "All 1001 marks are in use: unmark one first";

}  // namespace qmv
