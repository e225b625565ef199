#pragma once
// Operator presets on "c:\TovinPresets.ini": the start mode, and per machine and mode the zoom,
// the sort order and the marked fault numbers.

#include <cstdint>

#include "platform/checked16.h"

namespace qmv {

struct Process;
struct StatusView;

inline constexpr const char* kPresetsFile = "c:\\TovinPresets.ini";

void IniLesen(Process& process, StatusView& view, const Flag& readMode);
void IniSchreiben(Process& process, StatusView& view, const std::int16_t& modeToStore);

}  // namespace qmv
