#pragma once
// Replacing a file so that a reader sees the old or the new content, never a half-written one:
// the text goes to a temporary file in the same folder, which is then renamed over the target.

#include <filesystem>
#include <string>

namespace qmv::tools {

// Throws std::runtime_error (naming the file) when the file cannot be written.
void writeFileAtomically(const std::filesystem::path& file, const std::string& text);

// The whole file; std::runtime_error when it cannot be read.
std::string readFile(const std::filesystem::path& file);

}  // namespace qmv::tools
