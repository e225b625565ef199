/*
 * Writes a whole text through a sibling temporary that takes the target's place by rename, and
 * reads a whole file back, both in binary mode so that line breaks stay as they are.
 */
#include "atomic_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qmv::tools {

namespace fs = std::filesystem;

void writeFileAtomically(const fs::path& file, const std::string& text) {
  // A hidden name with another extension, so that no reader takes the half-written file for a sheet.
  std::string hiddenName = ".";
  hiddenName += file.filename().string();
  hiddenName += ".tmp";
  const fs::path temporary = file.parent_path() / hiddenName;
  std::error_code ec;
  // A failure to create the folder goes unreported here and shows up as the failed open below.
  if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk is noticed before the rename, while the old file
    // still stands.
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("cannot replace " + file.string() + ": " + ec.message());
  }
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qmv::tools
