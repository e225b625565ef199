#include "support/german_locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace qmv::test {

namespace {

bool german() { return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }

}  // namespace

std::string useGermanLocale() {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (german()) return saved;
  // Compiled once per test program, beside the system's own locales.
  static const bool made = [] {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qmv-locales-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string command = "localedef --no-archive -i de_DE -f UTF-8 '" +
                                (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", folder.c_str(), 1);
    return true;
  }();
  if (made && german()) return saved;
  std::setlocale(LC_ALL, saved.c_str());
  return {};
}

}  // namespace qmv::test
