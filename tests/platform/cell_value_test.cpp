// cellValue against references of the test's own: numbers against std::from_chars under the
// spelling the library reads as a number, dates and times against serials worked out by hand.

#include "platform/datalib/cell_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/table.h"
#include "platform/value.h"

namespace qmv::datalib {
namespace {

// --- references -------------------------------------------------------------------------------------

// Blanks (spaces, tabs) around; a sign; digits with at most one point and one digit at least; an
// exponent of one digit at least. No hexadecimal, no "inf" or "nan".
bool spelledAsNumber(std::string_view cell) {
  static const std::regex kNumber(R"([ \t]*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?[ \t]*)");
  return std::regex_match(cell.begin(), cell.end(), kNumber);
}

std::string_view trimmed(std::string_view cell) {
  const std::size_t from = cell.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return cell.substr(from, cell.find_last_not_of(" \t") + 1 - from);
}

// What a cell that is no date or time reads as: empty when it holds blanks only, a number when it
// is spelled as one and a double holds it (as from_chars reads it), else the cell as written.
Value undatedValue(std::string_view cell) {
  std::string_view s = trimmed(cell);
  if (s.empty()) return Value();
  if (spelledAsNumber(s)) {
    if (s[0] == '+') s.remove_prefix(1);  // from_chars takes no plus sign
    double number = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), number, std::chars_format::general);
    if (ec == std::errc() && end == s.data() + s.size() && std::isfinite(number)) return Value::dbl(number);
  }
  return Value::text(std::string(cell));
}

// --- comparison -------------------------------------------------------------------------------------

std::string shown(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\' && c != '"') {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out.append("\\x").append(1, kHex[u >> 4]).append(1, kHex[u & 15]);
    }
  }
  return out + "\"";
}

std::string describe(const Value& v) {
  std::string d = std::to_string(static_cast<int>(v.type()));
  if (v.isText()) d.append(" ").append(shown(v.str()));
  if (v.isNumeric()) {
    char digits[32];
    d.append(" ").append(digits, std::to_chars(digits, digits + sizeof digits, v.number()).ptr);
  }
  return d;
}

bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// cellValue of `text` against `want`: the same kind, the same text, and for a number the same bits.
// A date or time may differ in its last bits, by far less than a second. The cell is copied to the
// very end of an allocation of its own length, so that a read beyond it is a sanitizer fault.
::testing::AssertionResult readsAs(std::string_view text, const Value& want) {
  const std::unique_ptr<char[]> buffer(new char[text.size()]);
  if (!text.empty()) std::memcpy(buffer.get(), text.data(), text.size());
  const std::string_view cell(buffer.get(), text.size());
  const Value got = cellValue(cell);
  const bool same =
      got.type() == want.type() &&
      (want.type() == VType::Date ? std::abs(got.number() - want.number()) < 0.01 / 86400
                                  : !want.isNumeric() || sameBits(got.number(), want.number())) &&
      got.str() == want.str();
  if (!same)
    return ::testing::AssertionFailure()
           << shown(text) << ": got " << describe(got) << ", expected " << describe(want);
  return ::testing::AssertionSuccess();
}

// --- fixed cells ------------------------------------------------------------------------------------

struct SpellingCase {
  std::string_view cell;
  bool number;  // else a text, or empty for blanks only
};

const SpellingCase kSpellings[] = {
    {"", false},
    {" ", false},
    {"\t", false},
    {" \t ", false},
    // What the data-collection system writes, and the other spellings of a decimal.
    {"0", true},
    {"-0", true},
    {"+0", true},
    {"00", true},
    {"97", true},
    {"32000", true},
    {"-5", true},
    {"+5", true},
    {"0.067900", true},
    {"-0.067900", true},
    {"0.1", true},
    {"-0.0", true},
    {"0.000", true},
    {".25", true},
    {"-.25", true},
    {"+.25", true},
    {"5.", true},
    {"-1.", true},
    {" 12 ", true},
    {"\t-3.5\t", true},
    {" \t+7", true},
    {"1e3", true},
    {"1E3", true},
    {"1e+3", true},
    {"1e-3", true},
    {"1e03", true},
    {"5.e3", true},
    {".5e-3", true},
    {"-2.5E+2", true},
    {"0e999", true},
    {"1e0000000000000000022", true},
    // Around the limits of exact reading: 2^53, 19 digits, powers of ten up to 22.
    {"9007199254740991", true},
    {"9007199254740992", true},
    {"9007199254740993", true},
    {"9007199254740995", true},
    {"-9007199254740993", true},
    {"900719925474099.3", true},
    {"9007199254740993e-5", true},
    {"1234567890123456789", true},
    {"9999999999999999999", true},
    {"12345678901234567890", true},
    {"18446744073709551616", true},
    {"0000000000000000000001", true},
    {"0.0000000000000000000001", true},
    {"0.00000000000000000000001", true},
    {"1.0000000000000000000", true},
    {"3.14159265358979323846", true},
    {"0.30000000000000004", true},
    {"1e22", true},
    {"-1e22", true},
    {"1e23", true},
    {"1e-22", true},
    {"1e-23", true},
    {"123e-24", true},
    {"4.5e21", true},
    {"9007199254740992e22", true},
    {"9007199254740993e-22", true},
    {"1.7976931348623157e308", true},
    {"2.2250738585072014e-308", true},
    {"4.9e-324", true},
    // No number: beyond a double, no digit, more than one sign, point or exponent, other spellings.
    {"1e999", false},
    {"-1e999", false},
    {"1.7976931348623159e308", false},
    {"1e1001", false},
    {".", false},
    {"-.", false},
    {"+.", false},
    {"-", false},
    {"+", false},
    {"++1", false},
    {"+-1", false},
    {"-+1", false},
    {"--1", false},
    {"- 1", false},
    {"1 2", false},
    {"12 s", false},
    {"1e", false},
    {"1e+", false},
    {"1e-", false},
    {"1e+-3", false},
    {"e5", false},
    {"-e5", false},
    {".e1", false},
    {"E", false},
    {"1.5.2", false},
    {"1..2", false},
    {"1e5.5", false},
    {"1e2e3", false},
    {"1-2", false},
    {"1-", false},
    {"12a", false},
    {"1,5", false},
    {"1_000", false},
    {"0x10", false},
    {"0X1A", false},
    {"0x1p3", false},
    {"inf", false},
    {"-inf", false},
    {"+inf", false},
    {"infinity", false},
    {"nan", false},
    {"NaN", false},
    {"-nan", false},
    {"1\r", false},
    {"\v1", false},
    {std::string_view("1\0", 2), false},
    {std::string_view("\0", 1), false},
    {"\xEF\xBB\xBF"
     "1",
     false},
    {"\xD9\xA1", false},  // an Arabic-Indic digit one
    {"Not-Aus", false},
    {" text ", false},
    {"Station 5", false},
};

TEST(CellValueNumbers, ReadAsFromCharsWhenSpelledAsNumbers) {
  for (const SpellingCase& c : kSpellings) {
    SCOPED_TRACE(shown(c.cell));
    const Value want = undatedValue(c.cell);
    ASSERT_EQ(want.type(), c.number                  ? VType::Double
                           : trimmed(c.cell).empty() ? VType::Empty
                                                     : VType::String)
        << "the reference itself";
    EXPECT_TRUE(readsAs(c.cell, want));
  }
}

struct DatedCase {
  std::string_view cell;
  double serial;  // days since 1899-12-30; NaN: stays a text
};

constexpr double kText = std::numeric_limits<double>::quiet_NaN();
constexpr double kSecond = 1.0 / 86400;

const DatedCase kDated[] = {
    {"1899-12-30", 0},
    {"1899-12-31", 1},
    {"1900-01-01", 2},
    {"1900-02-28", 60},
    {"1900-03-01", 61},
    {"1970-01-01", 25569},
    {"2000-02-29", 36585},
    {"2022-12-26", 44921},
    {"2023-12-31", 45291},
    {"2024-02-29", 45351},
    {"2024-03-01", 45352},
    {"0100-01-01", -657434},
    {"9999-12-31", 2958465},
    {" 2022-12-26 ", 44921},
    {"\t2022-12-26", 44921},
    {"00:00:00", 0},
    {"0:00:00", 0},
    {"00:00:01", kSecond},
    {"00:01:00", 60 * kSecond},
    {"01:00:00", 1.0 / 24},
    {"06:00:00", 0.25},
    {"6:30:00", 0.25 + 1.0 / 48},
    {"06:30:00", 0.25 + 1.0 / 48},
    {" 6:30:00\t", 0.25 + 1.0 / 48},
    {"12:00:00", 0.5},
    {"18:00:00", 0.75},
    {"23:59:59", 1 - kSecond},
    {"1899-12-30 00:00:00", 0},
    {"1899-12-30 00:00:01", kSecond},
    {"2022-12-26 18:00:00", 44921.75},
    {"2022-12-26 00:00:01", 44921 + kSecond},
    {"2024-02-29 12:00:00", 45351.5},
    {"2024-02-29 23:59:59", 45352 - kSecond},
    {" 2024-02-29 06:00:00 ", 45351.25},
    {"9999-12-31 23:59:59", 2958466 - kSecond},
    // No calendar date.
    {"2022-13-01", kText},
    {"2022-00-10", kText},
    {"2022-01-00", kText},
    {"2022-01-32", kText},
    {"2022-04-31", kText},
    {"2022-06-31", kText},
    {"2023-02-29", kText},
    {"2024-02-30", kText},
    {"1900-02-29", kText},
    {"2100-02-29", kText},
    {"2023-02-29 12:00:00", kText},
    // No time of a day.
    {"24:00:00", kText},
    {"12:60:00", kText},
    {"12:00:60", kText},
    {"99:99:99", kText},
    {"2022-12-26 24:00:00", kText},
    {"2022-12-26 23:60:00", kText},
    // Other spellings.
    {"2022-1-26", kText},
    {"22-12-26", kText},
    {"20221-12-26", kText},
    {"2022/12/26", kText},
    {"26.12.2022", kText},
    {"-2022-12-26", kText},
    {"+2022-12-26", kText},
    {"2022-12-26T18:00:00", kText},
    {"2022-12-26  18:00:00", kText},
    {"2022-12-26\t18:00:00", kText},
    {"2022-12-26 18:00", kText},
    {"2022-12-26 18:00:00.5", kText},
    {"123:00:00", kText},
    {"1:2:3", kText},
    {"6:3:00", kText},
    {"06:30", kText},
    {"-6:30:00", kText},
    {"+6:30:00", kText},
    {"06:30:00.5", kText},
    {"06.30.00", kText},
    {"06:30:00 h", kText},
};

TEST(CellValueDates, ReadAsDaysSince18991230) {
  for (const DatedCase& c : kDated) {
    SCOPED_TRACE(shown(c.cell));
    EXPECT_TRUE(
        readsAs(c.cell, std::isnan(c.serial) ? Value::text(std::string(c.cell)) : Value::date(c.serial)));
  }
}

// --- generated cells --------------------------------------------------------------------------------

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  // A number as printf or to_chars writes it, now and then with a sign, blanks or leading zeros
  // added, or in a spelling of its own: digits with a point anywhere and an exponent.
  std::string number() {
    std::string s = below(4) == 0 ? spelled() : written();
    if (s[0] >= '0' && s[0] <= '9' && below(10) == 0) s.insert(0, 1 + below(3), '0');
    if (s[0] != '-' && below(8) == 0) s.insert(0, 1, '+');
    if (below(8) == 0) s.insert(0, blanks());
    if (below(8) == 0) s += blanks();
    return s;
  }

  // Characters that numbers are made of, and now and then any byte but ':', which times hold.
  std::string soup() {
    std::string s;
    for (int n = below(13); n > 0; --n)
      s += below(20) == 0 ? anyByteButAColon() : "0123456789.-+eE \t"[below(17)];
    return s;
  }

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  char anyByteButAColon() {
    const char c = static_cast<char>(below(256));
    return c == ':' ? '/' : c;
  }
  std::string blanks() { return std::string(1 + below(2), below(3) == 0 ? '\t' : ' '); }
  std::string digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + (below(4) == 0 ? 9 * below(2) : below(10)));
    return s;
  }

  template <typename... Arguments>
  static std::string printed(const char* format, Arguments... arguments) {
    char text[400];
    const int n = std::snprintf(text, sizeof text, format, arguments...);
    return std::string(text, static_cast<std::size_t>(n));
  }
  template <typename... Arguments>
  static std::string converted(Arguments... arguments) {
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, arguments...).ptr);
  }

  // A double of any magnitude a fault table could hold, and some far beyond.
  double anyDouble() {
    const double x = std::ldexp(static_cast<double>(random_() >> 11), below(2 * 140) - 140 - 53);
    return below(4) == 0 ? -x : x;
  }

  std::string written() {
    switch (below(9)) {
      case 0:
        return converted(static_cast<std::int64_t>(random_()));
      case 1:
        return converted(static_cast<std::uint32_t>(random_()) >> below(32));
      case 2:  // around 2^53, where a double stops holding every integer
        return converted((std::uint64_t{1} << 53) - 8 + static_cast<std::uint64_t>(below(17)));
      case 3:  // as std::to_string writes a double
        return printed("%f", below(100000) * 0.0007 * (below(5) == 0 ? -1 : 1));
      case 4:
        return printed("%.*f", below(21), anyDouble());
      case 5:
        return printed(below(2) == 0 ? "%.*e" : "%.*E", below(21), anyDouble());
      case 6:
        return printed("%.*g", 1 + below(20), anyDouble());
      case 7:
        return converted(anyDouble());
      default:
        return converted(anyDouble(),
                         below(2) == 0 ? std::chars_format::scientific : std::chars_format::fixed);
    }
  }

  // Up to 25 digits around a point, with an exponent near the powers of ten a double holds exactly.
  std::string spelled() {
    std::string s = below(5) == 0 ? "-" : "";
    const int integer = below(13), fraction = below(13);
    s += digits(integer);
    if (fraction > 0 || integer == 0 || below(4) == 0) s += '.' + digits(fraction + (integer == 0 ? 1 : 0));
    if (below(3) != 0) s += (below(2) == 0 ? "e" : "E") + std::to_string(below(61) - 30);
    return s;
  }

  std::mt19937_64 random_;
};

bool looksLikeADate(std::string_view s) {
  s = trimmed(s);
  return s.size() >= 10 && s[4] == '-' && s[7] == '-';
}

TEST(CellValueNumbers, GeneratedNumbersReadAsFromChars) {
  Generator g(20221226);
  int failures = 0;
  for (int k = 0; k < 60000 && failures < 20; ++k) {
    const std::string cell = g.number();
    const Value want = undatedValue(cell);
    if (want.type() != VType::Double) {
      ADD_FAILURE() << shown(cell) << " is written as a number and within range";
      ++failures;
    } else if (const auto r = readsAs(cell, want); !r) {
      ADD_FAILURE() << r.message();
      ++failures;
    }
  }
}

// Random strings of the characters numbers are made of: a number exactly when spelled as one.
TEST(CellValueNumbers, GeneratedSoupReadsAsNumberOnlyWhenSpelledAsOne) {
  Generator g(4711);
  int failures = 0;
  for (int k = 0; k < 60000 && failures < 20; ++k) {
    const std::string cell = g.soup();
    if (looksLikeADate(cell)) continue;
    if (const auto r = readsAs(cell, undatedValue(cell)); !r) {
      ADD_FAILURE() << r.message();
      ++failures;
    }
  }
}

}  // namespace
}  // namespace qmv::datalib
