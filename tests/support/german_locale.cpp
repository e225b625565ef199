/*
 * Switches the process to a German locale, building one when the system offers none. On the first
 * need a static object runs localedef and points LOCPATH at its folder; the switch is then tried
 * again, and if it still fails the earlier locale is put back.
 */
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
  // Copied at once, because a later setlocale may overwrite the text behind the returned pointer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (german()) return saved;
  // Compiled once per test program into a folder of its own, which goes when the program ends.
  struct Compiled {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qmv-locales-" + std::to_string(getpid()));
    bool made = false;
    Compiled() {
      std::filesystem::create_directories(folder);
      const std::string command = "localedef --no-archive -i de_DE -f UTF-8 '" +
                                  (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
      made = std::system(command.c_str()) == 0;
      if (made) setenv("LOCPATH", folder.c_str(), 1);
    }
    ~Compiled() {
      // With an error_code a failed removal does not throw out of the destructor.
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  };
  static const Compiled compiled;
  const bool made = compiled.made;
  if (made && german()) return saved;
  std::setlocale(LC_ALL, saved.c_str());
  return {};
}

}  // namespace qmv::test
