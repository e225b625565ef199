#include "platform/hmi/texts.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace qmv::hmi {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

void Texts::loadFolder(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (lower(file.extension().string()) != ".txt" || !it->is_regular_file(ec)) continue;
    const std::string language = lower(file.stem().string());
    std::map<std::string, std::string> table;  // a file replaces what its language held
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      first = false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string trimmed = trimBlanks(line);
      if (trimmed.empty() || trimmed.front() == '#') continue;
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = trimBlanks(line.substr(0, eq));
      if (!key.empty()) table.emplace(key, line.substr(eq + 1));
    }
    texts_[language] = std::move(table);
  }
  if (texts_.count("de"))
    current_ = "de";
  else if (!texts_.empty())
    current_ = texts_.begin()->first;
}

void Texts::add(const std::string& language, const std::string& key, const std::string& text) {
  const std::string lang = lower(language);
  texts_[lang].insert_or_assign(key, text);
  if (current_.empty()) current_ = lang;
}

std::string Texts::LookupText(const std::string& key) const {
  const auto lang = texts_.find(current_);
  if (lang == texts_.end()) return key;
  const auto it = lang->second.find(key);
  return it == lang->second.end() ? key : it->second;
}

void Texts::setLanguage(const std::string& language) {
  const std::string lang = lower(language);
  if (texts_.count(lang)) current_ = lang;
}

std::vector<std::string> Texts::languages() const {
  std::vector<std::string> out;
  for (const auto& [lang, table] : texts_) out.push_back(lang);
  return out;
}

}  // namespace qmv::hmi
