#pragma once
// Operator presets on "c:\TovinPresets.ini": the start mode, and per machine and mode the zoom,
// the sort order and the marked fault numbers.

#include <cstdint>

#include "platform/checked16.h"

namespace qmv {

struct Control;

inline constexpr const char* kPresetsFile = "c:\\TovinPresets.ini";

void IniLesen(Control& c, const Flag& readMode);
void IniSchreiben(Control& c, const std::int16_t& modeToStore);

}  // namespace qmv
