#pragma once
// What one control knows of the presets file besides its view state: what the file held when the
// control last read or wrote it, and the choices it could not save yet. A save takes the file as it
// is now and applies to it only what the operator changed since: a value another panel changed
// meanwhile is kept, and a choice made while the file could not be read is not lost.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/checked16.h"

namespace qmv {

// The presets of one mode of one machine.
struct PresetValues {
  std::int16_t Zoom = 0;
  Flag Sort = kFalse;
  std::vector<std::int16_t> Tags;  // the marked fault numbers, in the order of marking
  bool operator==(const PresetValues&) const = default;
};

// A choice not yet in the file: what the operator chose, and what the file held when the choice
// began (none known: the choice stands whole).
template <typename T>
struct PendingChoice {
  std::optional<T> base;
  T mine{};
};

struct PendingPresets : PendingChoice<PresetValues> {
  std::int16_t mode = 0;  // whose defaults a missing value of the file takes
};

struct PresetsMemory {
  std::string section;  // the section `known` is of; empty before the first read
  PresetValues known;
  std::optional<std::int16_t> knownModus;
  std::map<std::string, PendingPresets> pending;  // by section
  std::optional<PendingChoice<std::int16_t>> pendingModus;
  bool readFailed = false;  // the last read of the current section did not reach the file
  bool told = false;        // the operator knows that a choice waits
  bool saving = false;      // a save is running (a message box lets other events in)
};

}  // namespace qmv
