#pragma once
// Designations of the sample machine's alarms, warnings and rejects in German and English, and
// the language files of the panel ("key=text" lines) that carry them.

#include <string>
#include <vector>

namespace qmv::tools {

struct Designation {
  std::string de, en;
};

// Designations of numbers 1..count (element 0 is number 1); the same on every run.
std::vector<Designation> alarmDesignations(int count);
std::vector<Designation> warningDesignations(int count);
std::vector<Designation> rejectDesignations(int count);

struct ModeSizes {
  int alarms, warnings, rejects;
};

// The language file of `language` ("de" or "en") for machine `prefix`: the headings and every
// designation, followed by the lines of `existing` whose keys are not generated here.
std::string languageFile(const std::string& language, const std::string& prefix, const ModeSizes& sizes,
                         const std::string& existing);

}  // namespace qmv::tools
