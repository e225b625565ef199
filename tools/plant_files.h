#pragma once
// Reading and replacing the sample plant's files.

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"

namespace qmv::tools {

// How the simulator replaces a file: the temporary gets a hidden name with another extension, so
// that no reader takes the half-written file for a sheet, and missing folders are made.
inline const AtomicWriteOptions kPlantFileWrite{
    .hiddenTemporary = true, .createFolders = true, .operations = nullptr};

// The whole file; std::runtime_error when it cannot be read.
std::string readFile(const std::filesystem::path& file);

}  // namespace qmv::tools
