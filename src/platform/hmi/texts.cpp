#include "platform/hmi/texts.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "platform/confined_open.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/name_value.h"
#include "platform/text.h"

namespace qmv::hmi {

namespace fs = std::filesystem;

void Texts::loadFolder(const fs::path& folder) {
  ++generation_;
  // A folder that leads out of the one it stands in is refused before any of its names is read.
  const PinnedFolder pinned = pinFolder(fs::absolute(folder), {fs::absolute(folder).parent_path()});
  if (!pinned.valid()) {
    if (fs::exists(fs::symlink_status(folder))) std::cerr << "qmv: " << pinned.error << '\n';
    return;
  }
  std::error_code ec;
  for (fs::directory_iterator it(pinned.path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (asciiLower(file.extension().string()) != ".txt" || !it->is_regular_file(ec)) continue;
    // A language file that is a link leading out of the folder is not read.
    const int fd = openConfined(file, {pinned.path()});
    if (fd < 0) {
      std::cerr << "qmv: " << (folder / file.filename()).string() << " leads outside " << folder.string()
                << '\n';
      continue;
    }
    const std::string text = readAndClose(fd);
    const std::string language = asciiLower(file.stem().string());
    std::map<std::string, std::string> table;  // a file replaces what its language held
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
  ++generation_;
  texts_[lang].insert_or_assign(key, text);
  if (current_.empty()) current_ = lang;
}

std::string Texts::LookupText(const std::string& key) const {
  std::string text;
  LookupText(key, text);
  return text;
}

void Texts::LookupText(const std::string& key, std::string& text) const {
  const auto lang = texts_.find(current_);
  if (lang == texts_.end()) return void(text.assign(key));
  const auto it = lang->second.find(key);
  text.assign(it == lang->second.end() ? key : it->second);
}

void Texts::setLanguage(const std::string& language) {
  const std::string lang = asciiLower(language);
  if (texts_.count(lang) && lang != current_) {
    current_ = lang;
    ++generation_;
  }
}

std::vector<std::string> Texts::languages() const {
  std::vector<std::string> out;
  for (const auto& [lang, table] : texts_) out.push_back(lang);
  return out;
}

}  // namespace qmv::hmi
