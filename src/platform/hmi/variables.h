#pragma once
// Process variables of the HMI runtime, one set per process: seeded from a file of the panel
// project ("name=value" lines), read and written by name. A name the runtime lacks fails.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/value.h"

namespace qmv::hmi {

class Variables {
 public:
  Variables() = default;
  // Seeds from `seedFile`; a missing file gives a runtime without variables.
  explicit Variables(std::filesystem::path seedFile);

  // Re-reads the seed file: values in it replace the current ones, other variables stay.
  void reload();

  Value ReadVariable(const std::string& name) const;                        // Fault when the name is unknown
  std::int16_t WriteVariable(const std::string& name, const Value& value);  // Fault when unknown
  // Defines a variable (the host's or a test's set-up).
  void define(const std::string& name, Value value);
  // A value the host fixes (a command-line override): defined now, and kept over the seed file's
  // on every reload.
  void pin(const std::string& name, Value value);

 private:
  std::filesystem::path seedFile_;
  std::map<std::string, Value> values_;
  std::map<std::string, Value> pinned_;
};

// Seed values: a number reads as a number (double unless it is whole), "true"/"false" as a flag,
// anything else as text. Exposed for the seed file writer of tools and tests.
Value parseSeedValue(const std::string& text);

}  // namespace qmv::hmi
