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

// Powers of ten that a double holds exactly, and the largest integer below which every integer
// is one: a decimal of at most that many digits and at most kMaxExactPower of them after the point
// reads exactly with one division (Clinger's fast path).
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kMaxExactPower = 22;
inline constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;

// Digits with at most one point from p on: their value as one integer (it wraps beyond 19 digits,
// which callers refuse), how many there are, and how many follow the point. `end` bounds them, or,
// with kTerminated, the text's own terminator does (no digit or point), and the digit loops of the
// largest range need no test of their own.
struct DecimalDigits {
  std::uint64_t mantissa = 0;
  std::size_t count = 0, afterPoint = 0;
};
template <bool kTerminated = false>
inline const char* readDecimalDigits(const char* p, const char* end, DecimalDigits& d) {
  const auto within = [&] { return kTerminated || p != end; };
  unsigned digit = 0;
  const char* const integerFrom = p;
  for (; within() && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
    d.mantissa = d.mantissa * 10 + digit;
  d.count = static_cast<std::size_t>(p - integerFrom);
  if (within() && *p == '.') {
    const char* const fractionFrom = ++p;
    for (; within() && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
      d.mantissa = d.mantissa * 10 + digit;
    d.afterPoint = static_cast<std::size_t>(p - fractionFrom);
    d.count += d.afterPoint;
  }
  return p;
}

// The value of digits that one division reads exactly (Clinger's fast path); false for none, or
// for digits that take longer to decide. Up to 15 digits always fit (below 2^53, at most 15 after
// the point); longer ones are looked at closer.
inline bool readExactDigits(const DecimalDigits& d, bool negative, double& out) {
  if (d.count - 1 >= 15 && (d.count - 1 >= 19 || d.mantissa > kMaxExactMantissa ||
                            d.afterPoint > static_cast<std::size_t>(kMaxExactPower)))
    return false;
  // Below 2^53, so converted as a signed integer: one instruction, where an unsigned one takes a few.
  const double m = static_cast<double>(static_cast<std::int64_t>(d.mantissa));
  const double v = d.afterPoint != 0 ? m / kExactPowersOfTen[d.afterPoint] : m;
  out = negative ? -v : v;
  return true;
}

// A sign, digits with at most one point, and nothing else, which the fast path reads exactly. False
// for anything else, which the long way reads.
inline bool readPlainDecimal(std::string_view cell, double& out) {
  const char* p = cell.data();
  const char* const end = p + cell.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  DecimalDigits d;
  p = readDecimalDigits(p, end, d);
  return p == end && readExactDigits(d, negative, out);
}

inline Value cellValue(std::string_view cell) {
  double number = 0;
  if (readPlainDecimal(cell, number)) return Value::dbl(number);
  if (cell.empty()) return Value();
  return cellValueBeyondTheShortWay(cell);
}

}  // namespace qmv::datalib
