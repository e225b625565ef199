#pragma once
// The configuration files of a panel project that serves the sample plant's machine: the HMI's
// process variables, the program and TQmv settings, the component's footer keys, and the archive
// folder. The sample's own files are what these write for machine M1.

#include <string>
#include <vector>

#include "plant.h"

namespace qmv::tools {

struct ConfigFile {
  std::string relativePath;  // below the project, "/"-separated
  std::string text;
};

std::vector<ConfigFile> projectConfiguration(const Plant& plant);

}  // namespace qmv::tools
