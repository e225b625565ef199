#include "platform/hmi/variables.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "platform/confined_open.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/name_value.h"
#include "platform/text.h"

namespace qmv::hmi {

namespace {

// name=value lines; of two lines with the same name the later one counts, and a byte order mark
// stays part of the first name.
std::map<std::string, Value> parseSeed(std::string_view text) {
  std::map<std::string, Value> out;
  forEachNameValue(text, {}, [&](std::string_view name, std::string_view value) {
    out.insert_or_assign(std::string(name), parseSeedValue(std::string(value)));
  });
  return out;
}

// A seed file that is a link leading out of its folder is not read: the runtime starts without it.
std::optional<std::map<std::string, Value>> readSeedFile(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  // What is opened is what is checked, so a link put in its place later is refused as well.
  const int fd = openConfined(file, {std::filesystem::absolute(file).parent_path()});
  if (fd < 0) {
    if (errno == EXDEV) std::cerr << "qmv: " << file.string() << " leads outside its folder\n";
    return std::nullopt;
  }
  const std::string text = readAndClose(fd);
  return parseSeed(text);
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? : only the plain spellings, so that "0815" or
// "+5" stay texts and show as written.
bool isPlainNumber(std::string_view s, bool& whole) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t intEnd = i;
  while (intEnd < s.size() && std::isdigit(static_cast<unsigned char>(s[intEnd]))) ++intEnd;
  const std::string_view intPart = s.substr(i, intEnd - i);
  if (!allDigits(intPart) || (intPart.size() > 1 && intPart.front() == '0')) return false;
  whole = true;
  i = intEnd;
  if (i < s.size() && s[i] == '.') {
    std::size_t e = i + 1;
    while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
    if (e == i + 1) return false;
    whole = false;
    i = e;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const std::size_t digitsStart = e;
    while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
    if (e == digitsStart) return false;
    whole = false;
    i = e;
  }
  return i == s.size();
}

Fault unknownVariable(const std::string& name) {
  return Fault(err::kInvalidCall, "Unknown process variable '" + name + "'");
}

}  // namespace

Value parseSeedValue(const std::string& text) {
  if (text.empty()) return Value::text("");
  if (equalsIgnoringAsciiCase(text, "true")) return Value::flag(true);
  if (equalsIgnoringAsciiCase(text, "false")) return Value::flag(false);
  bool whole = false;
  if (isPlainNumber(text, whole)) {
    // Not strtod: the process locale (German on a German panel PC) would stop it at the point.
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::general);
    if (whole && d >= INT32_MIN && d <= INT32_MAX) return Value::i32(static_cast<std::int32_t>(d));
    return Value::dbl(d);
  }
  return Value::text(text);
}

Variables::Variables(std::filesystem::path seedFile) : seedFile_(std::move(seedFile)) {
  if (auto seeded = readSeedFile(seedFile_)) values_ = std::move(*seeded);
}

void Variables::reload() {
  auto seeded = readSeedFile(seedFile_);
  if (!seeded) return;
  for (auto& [name, value] : *seeded) values_.insert_or_assign(name, std::move(value));
  for (const auto& [name, value] : pinned_) values_.insert_or_assign(name, value);
}

Value Variables::ReadVariable(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) throw unknownVariable(name);
  return it->second;
}

std::int16_t Variables::WriteVariable(const std::string& name, const Value& value) {
  const auto it = values_.find(name);
  if (it == values_.end()) throw unknownVariable(name);
  it->second = value;
  return 0;
}

void Variables::define(const std::string& name, Value value) {
  values_.insert_or_assign(name, std::move(value));
}

void Variables::pin(const std::string& name, Value value) {
  values_.insert_or_assign(name, value);
  pinned_.insert_or_assign(name, std::move(value));
}

}  // namespace qmv::hmi
