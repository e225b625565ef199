#pragma once
// Texts of the HMI language system: per language, key -> text. A missing key gives the key itself,
// so a gap in a translation is visible on the panel, never a crash.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qmv::hmi {

class Texts {
 public:
  // Adds every "<language>.txt" file of `folder` (UTF-8 lines "key=text", "#" comments; the
  // language is the file stem in lower case); then "de" when present, else the first language in
  // alphabetical order, is current. A missing folder adds nothing.
  void loadFolder(const std::filesystem::path& folder);
  // The first language added becomes current when none is.
  void add(const std::string& language, const std::string& key, const std::string& text);

  std::string LookupText(const std::string& key) const;
  // The same text into `text`, in the memory it already has: the rows look their designations up
  // on every update.
  void LookupText(const std::string& key, std::string& text) const;
  // Switches to `language` (any case); an unknown language leaves the current one.
  void setLanguage(const std::string& language);
  const std::string& language() const { return current_; }
  std::vector<std::string> languages() const;
  // Changes with every change of what LookupText may answer (texts added, another language), so
  // that a caller who keeps a text knows when to look it up again.
  std::uint64_t generation() const { return generation_; }

 private:
  std::map<std::string, std::map<std::string, std::string>> texts_;
  std::string current_;
  std::uint64_t generation_ = 0;
};

}  // namespace qmv::hmi
