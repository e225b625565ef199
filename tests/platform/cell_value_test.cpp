// cellValue against the reference conversion as it was before the fast paths: every input must
// give the same kind, the same bits of a number and the same text.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/datalib/sheet_library.h"
#include "platform/value.h"

namespace qmv::datalib {
namespace {

// --- reference conversion as it was ----------------------------------------------------------------

namespace reference {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digits(std::string_view s, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

bool matches(std::string_view s, std::size_t at, std::string_view pattern) {
  if (s.size() < at + pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = s[at + i];
    if (pattern[i] == 'd' ? !isDigit(c) : c != pattern[i]) return false;
  }
  return true;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool readDate(std::string_view s, std::size_t at, double& serial) {
  if (!matches(s, at, "dddd-dd-dd")) return false;
  const int y = digits(s, at, 4), m = digits(s, at + 5, 2), d = digits(s, at + 8, 2);
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
  serial = serialFromCivil(y, m, d);
  return true;
}

bool readTime(std::string_view s, std::size_t at, double& fraction) {
  const std::size_t hourDigits = s.size() - at == 8 ? 2 : 1;
  if (s.size() - at != hourDigits + 6) return false;
  if (!matches(s, at, hourDigits == 2 ? "dd:dd:dd" : "d:dd:dd")) return false;
  const int h = digits(s, at, hourDigits), m = digits(s, at + hourDigits + 1, 2),
            sec = digits(s, at + hourDigits + 4, 2);
  if (h > 23 || m > 59 || sec > 59) return false;
  fraction = (h * 3600 + m * 60 + sec) / 86400.0;
  return true;
}

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;

bool readExactDecimal(std::string_view s, double& out) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::uint64_t mantissa = 0;
  const char* const integerFrom = p;
  for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  std::ptrdiff_t digitCount = p - integerFrom;
  int exponent = 0;
  if (p < end && *p == '.') {
    const char* const fractionFrom = ++p;
    for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    digitCount += p - fractionFrom;
    exponent = -static_cast<int>(p - fractionFrom);
  }
  if (digitCount == 0 || digitCount > 19) return false;
  if (p < end) {
    if (*p != 'e' && *p != 'E') return false;
    ++p;
    const bool negativeExponent = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end) return false;
    int written = 0;
    for (; p < end && isDigit(*p) && written <= 1000; ++p) written = written * 10 + (*p - '0');
    if (p != end) return false;
    exponent += negativeExponent ? -written : written;
  }
  if (mantissa > kMaxExactMantissa || exponent < -kMaxExactPower || exponent > kMaxExactPower) return false;
  const double m = static_cast<double>(mantissa);
  const double v = exponent < 0 ? m / kExactPowersOfTen[-exponent] : m * kExactPowersOfTen[exponent];
  out = negative ? -v : v;
  return true;
}

bool readNumber(std::string_view s, double& out) {
  const std::size_t b = s[0] == '+' ? 1 : 0;
  const std::size_t mantissa = b == 0 && s[0] == '-' ? 1 : b;
  if (mantissa >= s.size() || !(isDigit(s[mantissa]) || s[mantissa] == '.')) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data() + b, end, out, std::chars_format::general);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

Value cellValue(std::string_view cell) {
  std::size_t b = 0, e = cell.size();
  while (b < e && isBlank(cell[b])) ++b;
  while (e > b && isBlank(cell[e - 1])) --e;
  const std::string_view s = cell.substr(b, e - b);
  if (s.empty()) return Value();
  double number = 0;
  if (readExactDecimal(s, number)) return Value::dbl(number);
  if (isDigit(s[0])) {
    double serial = 0, fraction = 0;
    if (s.size() == 10 && readDate(s, 0, serial)) return Value::date(serial);
    if (s.size() == 19 && s[10] == ' ' && readDate(s, 0, serial) && readTime(s, 11, fraction))
      return Value::date(serial + fraction);
    if ((s.size() == 7 || s.size() == 8) && readTime(s, 0, fraction)) return Value::date(fraction);
  }
  if (readNumber(s, number)) return Value::dbl(number);
  return Value::text(std::string(cell));
}

}  // namespace reference

// --- comparison ------------------------------------------------------------------------------------

std::string shown(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\' && c != '"') {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out + "\"";
}

std::string describe(const Value& v) {
  std::string d = std::to_string(static_cast<int>(v.type()));
  if (v.isText()) d.append(" ").append(shown(v.str()));
  if (v.isNumeric()) {
    char bits[32];
    const auto r = std::to_chars(bits, bits + sizeof bits, v.number());
    d.append(" ").append(bits, r.ptr);
  }
  return d;
}

// Compares cellValue with the reference and reports the first few differences only, so that one
// fault does not bury the log. Each cell is copied to the very end of an allocation of its own
// length, so that a read beyond it is a sanitizer fault.
class Differences {
 public:
  static constexpr std::size_t kLongest = 96;
  Differences() {
    for (std::size_t n = 0; n <= kLongest; ++n) buffers_[n].reset(new char[n]);
  }
  ~Differences() { EXPECT_EQ(count, 0) << "cells read differently from the reference"; }

  void check(std::string_view text) {
    ASSERT_LE(text.size(), kLongest);
    char* const buffer = buffers_[text.size()].get();
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
    const std::string_view cell(buffer, text.size());
    const Value want = reference::cellValue(cell);
    const Value got = cellValue(cell);
    if (got.type() == want.type() &&
        (!want.isNumeric() ||
         std::bit_cast<std::uint64_t>(got.number()) == std::bit_cast<std::uint64_t>(want.number())) &&
        (!want.isText() || got.str() == want.str()))
      return;
    if (++count <= 20)
      ADD_FAILURE() << shown(text) << ": got " << describe(got) << ", expected " << describe(want);
  }

  int count = 0;

 private:
  std::unique_ptr<char[]> buffers_[kLongest + 1];
};

// --- tricky cells ----------------------------------------------------------------------------------

TEST(CellValueAsReference, TrickyCells) {
  static const std::string_view kCells[] = {
      "",
      " ",
      "\t",
      " \t ",
      "0",
      "-0",
      "+0",
      "00",
      "1",
      "97",
      "32000",
      "-5",
      "+5",
      "0.067900",
      "0.25",
      ".25",
      "-.25",
      "+.25",
      "1.",
      "-1.",
      ".",
      "-.",
      "+.",
      "-",
      "+",
      "++1",
      "+-1",
      "-+1",
      "--1",
      " 12 ",
      "\t-3.5\t",
      "- 1",
      "1 2",
      "12 s",
      "1e3",
      "1E3",
      "1e+3",
      "1e-3",
      "1e",
      "1e+",
      "1e-",
      "e5",
      "-e5",
      ".e1",
      "5.e3",
      ".5e-3",
      "1e03",
      "1e0000000000000000022",
      "1e1001",
      "1e-1001",
      "0e999",
      "1e999",
      "1e-400",
      "4.9e-324",
      "2.4e-324",
      "2.2250738585072014e-308",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "1e22",
      "1e23",
      "1e-22",
      "1e-23",
      "123e-24",
      "4.5e21",
      "9007199254740991",
      "9007199254740992",
      "9007199254740993",
      "9007199254740995",
      "900719925474099.3",
      "9007199254740993e-5",
      "1234567890123456789",
      "12345678901234567890",
      "18446744073709551615",
      "18446744073709551616",
      "99999999999999999999",
      "0000000000000000000001",
      "0.0000000000000000000001",
      "0.00000000000000000000001",
      "1.0000000000000000000",
      "3.14159265358979323846",
      "0.30000000000000004",
      "1.5.2",
      "1..2",
      "1e5.5",
      "1-2",
      "1-",
      "12a",
      "1,5",
      "1_000",
      "0x10",
      "0X10",
      "0x1p3",
      "inf",
      "-inf",
      "+inf",
      "infinity",
      "nan",
      "NaN",
      "-nan",
      "1\r",
      "1\n",
      "\v1",
      "\f1",
      std::string_view("1\0", 2),
      std::string_view("\0", 1),
      "\xEF\xBB\xBF"
      "1",
      "\xD9\xA1",
      "2022-12-26",
      " 2022-12-26 ",
      "\t2022-12-26",
      "2022-12-26 18:00:00",
      "2022-12-26  18:00:00",
      "2022-12-26T18:00:00",
      "2022-12-26 6:00:00",
      "2022-12-26 24:00:00",
      "2022-12-26 ",
      "2022-13-01",
      "2022-00-10",
      "2022-01-00",
      "2022-01-32",
      "2022-04-31",
      "2023-02-29",
      "2024-02-29",
      "2000-02-29",
      "1900-02-29",
      "0000-01-01",
      "0100-01-01",
      "9999-12-31",
      "-2022-12-26",
      "+2022-12-26",
      "2022-1-26",
      "22-12-26",
      "06:30:00",
      "6:30:00",
      " 6:30:00",
      "23:59:59",
      "24:00:00",
      "12:60:00",
      "12:00:60",
      "123:00:00",
      "1:2:3",
      "06:30",
      "-6:30:00",
      "06:30:00.5",
      "Not-Aus",
      " text ",
      "Station 5",
      "E",
      "e",
      "-0.0",
      "0.000",
      "-0.067900",
  };
  Differences d;
  for (const std::string_view cell : kCells) d.check(cell);
}

// --- generated cells -------------------------------------------------------------------------------

// Builds cells in place with a cheap random source: a few hundred thousand of them must stay fast
// in an unoptimised sanitizer build.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}

  std::string_view next(int kind) {
    n_ = 0;
    switch (kind) {
      case 0:
        soup();
        break;
      case 1:
        number();
        break;
      case 2:
        dateOrTime();
        break;
      case 3:
        mutation();
        break;
      default:
        written();
        break;
    }
    return {cell_, n_};
  }

 private:
  std::uint32_t random() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }
  int below(int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); }
  bool chance(int oneIn) { return below(oneIn) == 0; }
  char pick(std::string_view from) {
    return from[static_cast<std::size_t>(below(static_cast<int>(from.size())))];
  }

  void put(char c) {
    if (n_ < sizeof cell_) cell_[n_++] = c;
  }
  void put(std::string_view s) {
    for (const char c : s) put(c);
  }
  void putDigits(int count) {
    for (int i = 0; i < count; ++i)
      put(static_cast<char>('0' + (chance(4) ? (chance(2) ? 0 : 9) : below(10))));
  }
  void putTwo(int limit) {
    const int v = chance(10) ? below(100) : below(limit);
    put(static_cast<char>('0' + v / 10));
    put(static_cast<char>('0' + v % 10));
  }
  void putBlanks() {
    if (!chance(6)) return;
    for (int n = 1 + below(3); n > 0; --n) put(chance(3) ? '\t' : ' ');
  }
  template <typename T>
  void putNumber(T x) {
    char text[32];
    put(std::string_view(text,
                         static_cast<std::size_t>(std::to_chars(text, text + sizeof text, x).ptr - text)));
  }
  // As std::to_string writes a double: six decimals.
  void putSixDecimals(double x) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6);
    put(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
  }

  // Characters that numbers, dates and times are made of, and now and then any byte.
  void soup() {
    for (int n = below(13); n > 0; --n)
      put(chance(20) ? static_cast<char>(below(256)) : pick("0123456789.-+eE \t:xXin"));
  }

  // Sign, integer digits, point, fraction digits, exponent, each present or not, around the limits
  // of the exact reading (19 digits, 2^53, powers up to 22).
  void number() {
    static constexpr std::string_view kSigns[] = {"", "", "", "-", "+", "--", "+-", "-+"};
    putBlanks();
    put(kSigns[below(8)]);
    if (chance(8)) {
      putNumber((std::uint64_t{1} << 53) - 3 + static_cast<std::uint64_t>(below(7)));
    } else {
      putDigits(chance(3) ? below(4) : below(24));
    }
    if (!chance(3)) {
      put('.');
      putDigits(chance(2) ? below(8) : below(27));
    }
    if (chance(4)) {
      put(chance(2) ? 'e' : 'E');
      if (!chance(3)) put(chance(2) ? '-' : '+');
      putDigits(chance(8) ? below(6) : below(3));
    }
    putBlanks();
  }

  // Dates, times and both, with fields mostly in range so that the calendar checks are reached.
  void dateOrTime() {
    putBlanks();
    const int kind = below(3);
    if (kind != 1) {
      putNumber(1600 + below(900));
      put(chance(30) ? '/' : '-');
      putTwo(13);
      put('-');
      putTwo(32);
      if (kind == 2) put(chance(20) ? 'T' : ' ');
    }
    if (kind != 0) {
      if (chance(3)) {
        putDigits(1);
      } else {
        putTwo(25);
      }
      put(':');
      putTwo(61);
      put(chance(30) ? '.' : ':');
      putTwo(61);
    }
    putBlanks();
  }

  // A typical cell with one or two characters replaced, inserted or dropped.
  void mutation() {
    static constexpr std::string_view kTypical[] = {"0.067900",
                                                    "32000",
                                                    "97",
                                                    "1",
                                                    "0.25",
                                                    "1e3",
                                                    "-3.5",
                                                    "2022-12-26",
                                                    "2022-12-26 18:00:00",
                                                    "6:30:00",
                                                    "06:30:00",
                                                    "Not-Aus",
                                                    "12345678",
                                                    "1234567890123456"};
    put(kTypical[below(std::size(kTypical))]);
    for (int k = 1 + below(2); k > 0; --k) {
      const auto at = static_cast<std::size_t>(below(static_cast<int>(n_) + 1));
      const char c = chance(10) ? static_cast<char>(below(256)) : pick("0123456789.-+eE \t:x");
      const int edit = below(3);
      if (edit == 0 && at < n_) {
        cell_[at] = c;
      } else if (edit == 1 && n_ < sizeof cell_) {
        std::memmove(cell_ + at + 1, cell_ + at, n_ - at);
        cell_[at] = c;
        ++n_;
      } else if (edit == 2 && at < n_) {
        std::memmove(cell_ + at, cell_ + at + 1, n_ - at - 1);
        --n_;
      }
    }
  }

  // What the data-collection system writes: whole numbers and std::to_string of doubles.
  void written() {
    switch (below(3)) {
      case 0:
        putNumber(static_cast<std::int64_t>(random()) - (chance(4) ? 2147483648 : 0));
        break;
      case 1:
        putSixDecimals(below(100000) * 0.0007 * (chance(5) ? -1 : 1));
        break;
      default:
        putSixDecimals(std::ldexp(static_cast<double>(random()), below(80) - 60));
        break;
    }
  }

  std::uint64_t state_;
  char cell_[Differences::kLongest];
  std::size_t n_ = 0;
};

TEST(CellValueAsReference, GeneratedCells) {
  Generator g(20221226);
  Differences d;
  for (int k = 0; k < 150000 && d.count < 20; ++k) d.check(g.next(k % 5));
}

// Cells of a split sheet, the last one running to the end of the file's bytes.
TEST(CellValueAsReference, CellsOfASheet) {
  for (const char* bytes : {"1,0.067900,32000", "1,0.067900,32000\n", "\"0.25\",12345678", " 7 ,\t8",
                            "x,2022-12-26 18:00:00", "9,1234567890123456", "5,"}) {
    const SheetText sheet{std::string(bytes)};
    Differences d;
    for (std::size_t r = 0; r < sheet.rowCount(); ++r)
      for (std::size_t c = 0; c < sheet.cellCount(r); ++c) d.check(sheet.cell(r, c));
  }
}

}  // namespace
}  // namespace qmv::datalib
