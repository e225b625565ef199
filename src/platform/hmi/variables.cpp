#include "platform/hmi/variables.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/fault.h"

namespace qmv::hmi {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// name=value lines; comment, blank and malformed lines are skipped.
std::map<std::string, Value> parseSeed(std::istream& in) {
  std::map<std::string, Value> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = trimBlanks(line.substr(0, eq));
    if (name.empty()) continue;
    out.insert_or_assign(name, parseSeedValue(line.substr(eq + 1)));
  }
  return out;
}

std::optional<std::map<std::string, Value>> readSeedFile(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return parseSeed(in);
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

bool equalsIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

Fault unknownVariable(const std::string& name) {
  return Fault(err::kInvalidCall, "Unknown process variable '" + name + "'");
}

}  // namespace

Value parseSeedValue(const std::string& text) {
  if (text.empty()) return Value::text("");
  if (equalsIgnoringCase(text, "true")) return Value::flag(true);
  if (equalsIgnoringCase(text, "false")) return Value::flag(false);
  bool whole = false;
  if (isPlainNumber(text, whole)) {
    const double d = std::strtod(text.c_str(), nullptr);
    if (whole && d >= INT32_MIN && d <= INT32_MAX) return Value::i32(static_cast<std::int32_t>(d));
    return Value::dbl(d);
  }
  return Value::text(text);
}

Variables::Variables(std::filesystem::path seedFile) : seedFile_(std::move(seedFile)) {
  if (auto seeded = readSeedFile(seedFile_)) values_ = std::move(*seeded);
}

void Variables::seedFromText(const std::string& text) {
  std::istringstream in(text);
  values_ = parseSeed(in);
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
