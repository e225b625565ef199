#pragma once
// Reading one cell's text as a value: empty, number, date, time, date and time, or text.
//
// The short way is inline: a plain decimal (a sign, digits and a point, nothing around them) or an
// empty cell, which is what nearly every cell of a fault table holds. The library reads every cell
// of a range whenever its sheet changes, and a call per cell cost as much as reading it. Every other
// cell goes the long way, out of line, with the same results.

#include <cstdint>
#include <string_view>

#include "platform/value.h"

namespace qmv::datalib {

// The value of a cell that is neither empty nor a plain decimal the short way reads.
Value cellValueBeyondTheShortWay(std::string_view cell);

// A sign, digits with at most one point, and nothing else, as long as the digits form an integer
// of at most 2^53 with at most 22 of them after the point: both are exact doubles then, so the one
// division rounds as reading the decimal exactly does. False for anything else, which the long way
// reads.
inline bool readPlainDecimal(std::string_view cell, double& out) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = cell.data();
  const char* const end = p + cell.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  std::uint64_t mantissa = 0;  // wraps beyond 19 digits, which are refused below
  unsigned digit = 0;
  const char* const integerFrom = p;
  for (; p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
    mantissa = mantissa * 10 + digit;
  std::size_t digits = static_cast<std::size_t>(p - integerFrom), fractionDigits = 0;
  if (p != end && *p == '.') {
    const char* const fractionFrom = ++p;
    for (; p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
      mantissa = mantissa * 10 + digit;
    fractionDigits = static_cast<std::size_t>(p - fractionFrom);
    digits += fractionDigits;
  }
  if (p != end || digits - 1 >= 19 || mantissa > (std::uint64_t{1} << 53) || fractionDigits > 22)
    return false;
  const double m = static_cast<double>(mantissa);
  const double v = fractionDigits != 0 ? m / kPowersOfTen[fractionDigits] : m;
  out = negative ? -v : v;
  return true;
}

inline Value cellValue(std::string_view cell) {
  double number = 0;
  if (readPlainDecimal(cell, number)) return Value::dbl(number);
  if (cell.empty()) return Value();
  return cellValueBeyondTheShortWay(cell);
}

}  // namespace qmv::datalib
