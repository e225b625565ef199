#pragma once
// Small text helpers shared by every reader of the panel's files. The files are 8-bit text in the
// panel's code page and are kept byte for byte, so nothing here depends on the locale: case is
// folded for a-z only, and trimming removes exactly the characters it is given.

#include <string>
#include <string_view>

namespace qmv {

// Space and tab, what the C locale calls blanks.
inline constexpr std::string_view kBlanks = " \t";

// `s` without the leading and trailing characters that are in `blanks`; inner ones stay.
std::string_view trimBlanks(std::string_view s, std::string_view blanks = kBlanks);

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string asciiUpper(std::string_view s);
std::string asciiLower(std::string_view s);

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace qmv
