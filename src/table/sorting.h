#pragma once
// Ordering of the fetched entries: counting, gathering in reject mode, marks pinned to the top,
// scroll clamp.

#include <cstdint>

namespace qmv {

struct Control;

void WerteSortieren(Control& c, const std::int16_t& tableSize);

}  // namespace qmv
