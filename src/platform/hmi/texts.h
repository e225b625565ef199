#pragma once
// Texts of the HMI language system: per language, key -> text. A missing key gives the key itself,
// so a gap in a translation is visible on the panel, never a crash.

#include <filesystem>
#include <map>
#include <string>

namespace qmv::hmi {

class Texts {
 public:
  // Loads every "<language>.txt" file of `folder` (lines "key=text"); the first language in
  // alphabetical order, or "de" when present, is current.
  void loadFolder(const std::filesystem::path& folder);
  void add(const std::string& language, const std::string& key, const std::string& text);

  std::string LookupText(const std::string& key) const;
  void setLanguage(const std::string& language);
  const std::string& language() const { return current_; }
  std::vector<std::string> languages() const;

 private:
  std::map<std::string, std::map<std::string, std::string>> texts_;
  std::string current_;
};

}  // namespace qmv::hmi
