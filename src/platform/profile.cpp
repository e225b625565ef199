#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

#include "platform/text.h"

namespace qmv {

namespace {

// A "\r" too: the lines of a file written with CR LF end in one.
std::string trimmed(std::string_view s) { return std::string(trimBlanks(s, " \t\r")); }

// The value of the first entry `key` in the first section `section`, trimmed and with one pair of
// surrounding quotes removed; nothing when the file, the section or the entry is missing.
std::optional<std::string> findEntry(const std::string& section, const std::string& key,
                                     const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string wantedSection = trimmed(section);
  const std::string wantedKey = trimmed(key);
  bool inSection = false, sectionSeen = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = trimmed(line);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      if (inSection) return std::nullopt;  // only the first matching section counts
      const auto close = t.find(']');
      const std::string name =
          trimmed(std::string_view(t).substr(1, close == std::string::npos ? close : close - 1));
      inSection = !sectionSeen && equalsIgnoringAsciiCase(name, wantedSection);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const auto eq = t.find('=');
    if (eq == std::string::npos ||
        !equalsIgnoringAsciiCase(trimmed(std::string_view(t).substr(0, eq)), wantedKey))
      continue;
    std::string value = trimmed(std::string_view(t).substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t GetPrivateProfileIntA(const std::string& section, const std::string& key,
                                    std::int32_t defaultValue, const std::filesystem::path& file) {
  const auto value = findEntry(section, key, file);
  // As the original: an empty value counts as no entry.
  if (!value || value->empty()) return static_cast<std::uint32_t>(defaultValue);
  std::size_t i = 0;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) negative = (*value)[i++] == '-';
  // Digits accumulate modulo 2^32, so a number above 4294967295 wraps rather than saturating.
  std::uint32_t n = 0;
  while (i < value->size() && std::isdigit(static_cast<unsigned char>((*value)[i])))
    n = n * 10u + static_cast<std::uint32_t>((*value)[i++] - '0');
  return negative ? 0u - n : n;
}

std::uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                       const std::string& defaultValue, std::string& buffer,
                                       std::uint32_t size, const std::filesystem::path& file) {
  std::string value;
  if (auto entry = findEntry(section, key, file)) {
    value = std::move(*entry);
  } else {
    value = defaultValue;
    while (!value.empty() && value.back() == ' ') value.pop_back();
  }
  const std::size_t room = size == 0 ? 0 : size - 1;
  buffer = value.substr(0, std::min(room, value.size()));
  return static_cast<std::uint32_t>(buffer.size());
}

}  // namespace qmv
