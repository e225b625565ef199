#include "platform/hmi/texts.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/name_value.h"
#include "platform/text.h"

namespace qmv::hmi {

namespace fs = std::filesystem;

void Texts::loadFolder(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (asciiLower(file.extension().string()) != ".txt" || !it->is_regular_file(ec)) continue;
    // A language file that is a link leading out of the folder is not read.
    try {
      Files::confined(file, {folder});
    } catch (const Fault& f) {
      std::cerr << "qmv: " << f.description() << '\n';
      continue;
    }
    const std::string language = asciiLower(file.stem().string());
    std::map<std::string, std::string> table;  // a file replaces what its language held
    std::ifstream in(file, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Editors save language files with a byte order mark; of two lines with the same key the
    // first one counts.
    forEachNameValue(text, {.skipByteOrderMark = true},
                     [&](std::string_view key, std::string_view value) { table.emplace(key, value); });
    texts_[language] = std::move(table);
  }
  if (texts_.count("de"))
    current_ = "de";
  else if (!texts_.empty())
    current_ = texts_.begin()->first;
}

void Texts::add(const std::string& language, const std::string& key, const std::string& text) {
  const std::string lang = asciiLower(language);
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
  const std::string lang = asciiLower(language);
  if (texts_.count(lang)) current_ = lang;
}

std::vector<std::string> Texts::languages() const {
  std::vector<std::string> out;
  for (const auto& [lang, table] : texts_) out.push_back(lang);
  return out;
}

}  // namespace qmv::hmi
