/*
 * Reads a file whole in binary mode, so line ends arrive unchanged, and throws when it cannot be
 * opened.
 */
#include "plant_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qmv::tools {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qmv::tools
