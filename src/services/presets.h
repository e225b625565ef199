#pragma once
// Operator presets on "c:\TovinPresets.ini": the start mode, and per machine and mode the zoom,
// the sort order and the marked fault numbers.

#include <cstdint>

#include "platform/checked16.h"

namespace qmv {

struct Process;
struct StatusView;

inline constexpr const char* kPresetsFile = "c:\\TovinPresets.ini";

// What the operator is told when a choice cannot be saved at once.
inline constexpr const char* kPresetsNotSaved =
    "Your choice could not be saved now: the presets file is in use or cannot be read. It is saved as "
    "soon as the file can be read again.";

// Neither waits for the file's lock. A save applies the operator's changes since the last read or
// save to the file as it is now, so that another panel's changes stay. A save that cannot reach the
// file (held by another program, unreadable, a failed write) keeps the choice and tells the
// operator once; a read that cannot reach it leaves the defaults, or the choice still waiting.
void IniLesen(Process& process, StatusView& view, const Flag& readMode);
void IniSchreiben(Process& process, StatusView& view, const std::int16_t& modeToStore);

// Whether a choice waits to be saved or the last read did not reach the file.
bool presetsWaiting(const StatusView& view);
// Tries again what waits, without waiting for the lock: saves the waiting choices, or reads the
// current mode's presets again. Whether the view's presets changed (the host redraws).
bool retryPresets(Process& process, StatusView& view);

}  // namespace qmv
