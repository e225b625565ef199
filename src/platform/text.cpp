/*
 * Trims, folds and compares text byte by byte; the string overloads apply the header's char
 * versions to a copy.
 */
#include "platform/text.h"

#include <algorithm>

namespace qmv {

std::string_view trimBlanks(std::string_view s, std::string_view blanks) {
  const auto b = s.find_first_not_of(blanks);
  // Empty or all blanks: an empty view at the end of `s`, since substr would throw on npos.
  if (b == std::string_view::npos) return s.substr(s.size());
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiLower(c);
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

}  // namespace qmv
