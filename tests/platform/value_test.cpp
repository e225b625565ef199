/*
 * Pins down how a Value converts to integers, flags and text, and how numbers, times and dates are
 * formatted and read. Most conversions have a table of named rows that feeds one parameterized
 * test, with failing inputs expected as fault numbers. Single tests cover what a table can't: the
 * process locale, text storage shared between copies, and strings that are written over. The
 * number formats are also compared with printf over a large set of samples, so the tables give the
 * readable examples and the samples cover the edges between them.
 */
#include "platform/value.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "support/faults.h"
#include "support/german_locale.h"
#include "support/platform_helpers.h"

namespace qmv {
namespace {

using test::compareNumeric;
using test::faultNumber;

// GoogleTest accepts only letters, digits and underscores in a parameterized test's name, so any
// other character becomes an underscore: "a-b" gives "a_b". Two names that differ just in such
// characters would collide, and names must be unique within a suite. The cast is needed because
// isalnum is undefined for negative char values.
std::string caseName(const char* name) {
  std::string s;
  for (const char* p = name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

// --- to a 16-bit integer ---------------------------------------------------------------------------

struct Int16Case {
  const char* name;
  Value in;
  int expected;  // a value, or the fault number when `fault` is set
  bool fault = false;
};

class ToInt16 : public ::testing::TestWithParam<Int16Case> {};

TEST_P(ToInt16, RoundsHalfToEvenAndOverflowsOutside16Bits) {
  const Int16Case& c = GetParam();
  if (c.fault) {
    EXPECT_EQ(faultNumber([&] { toInt16(c.in); }), c.expected);
  } else {
    EXPECT_EQ(toInt16(c.in), c.expected);
  }
}

// A tie goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. The range is checked on the
// rounded result, which makes the two ends differ: -32768.5 rounds to the even -32768 and fits,
// while 32767.5 rounds to 32768 and overflows. Text that is no number is a type mismatch, but text
// that is a number too large for a double is an overflow.
const Int16Case kInt16Cases[] = {
    {"half_12_5_down", Value::dbl(12.5), 12},
    {"half_13_5_up", Value::dbl(13.5), 14},
    {"half_minus_2_5", Value::dbl(-2.5), -2},
    {"half_minus_3_5", Value::dbl(-3.5), -4},
    {"half_0_5", Value::dbl(0.5), 0},
    {"not_half_2_51", Value::dbl(2.51), 3},
    {"not_half_minus_2_49", Value::dbl(-2.49), -2},
    {"top", Value::dbl(32767.4), 32767},
    {"bottom_half", Value::dbl(-32768.5), -32768},
    {"single", Value::single(7.5f), 8},
    {"flag_true", Value::flag(true), -1},
    {"empty", Value(), 0},
    {"numeric_text", Value::text(" 42 "), 42},
    {"text_with_exponent", Value::text("1.5e2"), 150},
    {"top_half_overflows", Value::dbl(32767.5), err::kOverflow, true},
    {"below_bottom", Value::dbl(-32768.6), err::kOverflow, true},
    {"large", Value::i32(40000), err::kOverflow, true},
    {"nan", Value::dbl(std::nan("")), err::kOverflow, true},
    {"text_beyond_double", Value::text("1e400"), err::kOverflow, true},
    {"word", Value::text("abc"), err::kTypeMismatch, true},
    {"empty_text", Value::text(""), err::kTypeMismatch, true},
    {"text_with_trailing_letters", Value::text("12abc"), err::kTypeMismatch, true},
    {"infinity_text", Value::text("inf"), err::kTypeMismatch, true},
    {"object", Value::object(), err::kTypeMismatch, true},
};
INSTANTIATE_TEST_SUITE_P(Conversions, ToInt16, ::testing::ValuesIn(kInt16Cases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(ToInt32, RoundsHalfToEvenAndOverflowsOutside32Bits) {
  // 100000.5 lies halfway and goes to the even 100000. In the last check 2147483647.5 rounds to
  // 2147483648, one more than a 32-bit integer holds.
  EXPECT_EQ(toInt32(Value::dbl(100000.5)), 100000);
  EXPECT_EQ(toInt32(Value::dbl(-2147483648.0)), INT32_MIN);
  EXPECT_EQ(faultNumber([] { toInt32(Value::dbl(2147483647.5)); }), err::kOverflow);
}

// 1e-400 is smaller than the smallest positive double. Such an underflow reads as zero, whereas
// the overflow of "1e400" is a fault.
TEST(ToDouble, ReadsTinyTextAsZero) { EXPECT_EQ(toDouble(Value::text("1e-400")), 0.0); }

// --- to a flag ---------------------------------------------------------------------------------------

struct FlagCase {
  const char* name;
  Value in;
  int expected;  // 1 true, 0 false, else the fault number
};

class ToBool : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ToBool, NonZeroIsTrue) {
  const FlagCase& c = GetParam();
  // One field holds both outcomes, which works as long as the expected fault numbers are greater
  // than 1.
  if (c.expected > 1) {
    EXPECT_EQ(faultNumber([&] { toBool(c.in); }), c.expected);
  } else {
    EXPECT_EQ(toBool(c.in), c.expected == 1);
    // As a flag number, true is -1 and not 1, the same value that toInt16 gives for a true flag.
    EXPECT_EQ(toFlag(c.in), c.expected == 1 ? -1 : 0);
  }
}

// Text counts as a flag when it is the word true or false, in any of the letter cases shown and
// with blanks around it, or when it is numeric. Other words and the empty text are type
// mismatches, but a Value that holds nothing is false.
const FlagCase kFlagCases[] = {
    {"one", Value::i16(1), 1},
    {"minus_one", Value::i16(-1), 1},
    {"fraction", Value::dbl(0.1), 1},
    {"zero", Value::dbl(0), 0},
    {"empty", Value(), 0},
    {"text_True", Value::text("True"), 1},
    {"text_false", Value::text("false"), 0},
    {"text_TRUE_blanks", Value::text(" TRUE "), 1},
    {"numeric_text_zero", Value::text("0"), 0},
    {"numeric_text_two", Value::text("2"), 1},
    {"word", Value::text("yes"), err::kTypeMismatch},
    {"empty_text", Value::text(""), err::kTypeMismatch},
};
INSTANTIATE_TEST_SUITE_P(Conversions, ToBool, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return caseName(info.param.name); });

// --- to text ----------------------------------------------------------------------------------------

struct TextCase {
  const char* name;
  Value in;
  const char* expected;
};

class ToText : public ::testing::TestWithParam<TextCase> {};

// The rows write into the strings of the figures they showed before: a longer or shorter text there
// must not show through.
TEST_P(ToText, WritesTheRuntimeForm) {
  EXPECT_EQ(toText(GetParam().in), GetParam().expected);
  for (const char* before : {"", "7", "a text longer than the short-string buffer"}) {
    std::string out = before;
    toText(GetParam().in, out);
    EXPECT_EQ(out, GetParam().expected) << "over \"" << before << "\"";
  }
}

// Doubles show at most 15 significant digits, so 0.1 + 0.2 reads "0.3"; singles show 7, so
// 16777216 reads "1.677722E+07". The exponent form starts where the whole part needs more digits
// than that, as 1e15 does with 16, and below 0.0001. Negative zero loses its sign. A date shows
// its time of day when it has a fraction: .5 is noon.
const TextCase kTextCases[] = {
    {"whole", Value::dbl(60), "60"},
    {"half", Value::dbl(0.5), "0.5"},
    {"negative", Value::dbl(-3.25), "-3.25"},
    {"negative_zero", Value::dbl(-0.0), "0"},
    {"sum_without_noise", Value::dbl(0.1 + 0.2), "0.3"},
    {"fifteen_digits", Value::dbl(999999999999999.0), "999999999999999"},
    {"large", Value::dbl(1e15), "1E+15"},
    {"small", Value::dbl(0.00001), "1E-05"},
    {"small_plain", Value::dbl(0.0001), "0.0001"},
    {"integer", Value::i16(-7), "-7"},
    {"integer_lowest", Value::i16(-32768), "-32768"},
    {"integer_highest", Value::i16(32767), "32767"},
    {"long_lowest", Value::i32(-2147483647 - 1), "-2147483648"},
    {"whole_double", Value::dbl(-123456789012345.0), "-123456789012345"},
    {"double_half", Value::dbl(2.5), "2.5"},
    {"long", Value::i32(123456), "123456"},
    {"byte", Value::byte(255), "255"},
    {"single_fraction", Value::single(0.1f), "0.1"},
    {"single_seven_digits", Value::single(16777216.0f), "1.677722E+07"},
    {"flag_true", Value::flag(true), "True"},
    {"flag_false", Value::flag(false), "False"},
    {"empty", Value(), ""},
    {"text", Value::text("abc"), "abc"},
    {"date", Value::date(41703), "2014-03-05"},
    {"date_and_time", Value::date(41703.5), "2014-03-05 12:00:00"},
};
INSTANTIATE_TEST_SUITE_P(Conversions, ToText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return caseName(info.param.name); });

// A German panel locale writes "0,5" and reads "0.5" as 0 through printf/strtod; the conversions must
// not follow it.
TEST(ToText, IgnoresTheProcessLocale) {
  // The helper returns the name of the locale that was set before, or an empty string if it found
  // no German one.
  const std::string saved = test::useGermanLocale();
  if (saved.empty()) GTEST_SKIP() << "no German locale to be had (the locales package)";
  const std::string text = decimal(0.5);
  const double parsed = toDouble(Value::text("2.5"));
  const double leading = leadingNumber("1.5x");
  // The old locale is restored before the results are checked, so neither the checks nor later
  // tests run under the German one.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "0.5");
  EXPECT_EQ(parsed, 2.5);
  EXPECT_EQ(leading, 1.5);
}

// --- leading number ---------------------------------------------------------------------------------

struct LeadingCase {
  const char* name;
  const char* in;
  double expected;
};

class LeadingNumber : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumber, ReadsTheNumberAtTheStart) {
  EXPECT_EQ(leadingNumber(GetParam().in), GetParam().expected);
}

// Reading stops at the first character that can't continue the number, and a text without a number
// at its start gives 0 and not a fault. An exponent counts only with digits after it, so "1e" is
// 1. The 17-digit row lies beyond 2^53, where a double can't hold every whole number; the literal
// beside it rounds to the same nearest double.
const LeadingCase kLeadingCases[] = {
    {"digits_then_letters", "12abc", 12},
    {"blanks_sign_fraction", " -3.5x", -3.5},
    {"letters", "abc", 0},
    {"empty", "", 0},
    {"plus", "+4", 4},
    {"point_first", ".5", 0.5},
    {"exponent", "1e3x", 1000},
    {"exponent_without_digits", "1e", 1},
    {"sign_only", "-", 0},
    {"second_sign_ends", "7-3", 7},
    {"second_point_ends", "3.5.2", 3.5},
    {"trailing_blanks", "  42  ", 42},
    {"fifteen_digits", "123456789012345 min", 123456789012345.0},
    {"more_than_fifteen_digits", "12345678901234567", 12345678901234567.0},
    {"negative_whole", "-250", -250},
    {"whole_then_exponent", "25E2", 2500},
};
INSTANTIATE_TEST_SUITE_P(Conversions, LeadingNumber, ::testing::ValuesIn(kLeadingCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(LeadingNumber, BeyondADoubleIsAnOverflow) {
  // The letters after the number don't matter here: the number itself is out of range, and that is
  // a fault and not a 0.
  EXPECT_EQ(faultNumber([] { leadingNumber("1e400 h"); }), err::kOverflow);
}

// --- formats ----------------------------------------------------------------------------------------

struct FormatCase {
  const char* name;
  double in;
  const char* expected;
};

class TimeOfDay : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TimeOfDay, ShowsTheFractionOfADay) { EXPECT_EQ(formatTimeOfDay(GetParam().in), GetParam().expected); }

// The whole days and the sign are dropped, and the rest is rounded to seconds. 0.9999999 of a day
// is 86399.99 seconds, which rounds to 86400 and must wrap to "00:00:00" and not show as
// "24:00:00".
const FormatCase kTimeCases[] = {
    {"day_and_a_quarter", 1.25, "06:00:00"},
    {"half_day", 0.5, "12:00:00"},
    {"half_hour", 1.0 / 48, "00:30:00"},
    {"zero", 0, "00:00:00"},
    {"whole_days", 3, "00:00:00"},
    {"one_second_rounded", 1.4 / 86400, "00:00:01"},
    {"last_second", 86399.0 / 86400, "23:59:59"},
    {"rounds_into_next_day", 0.9999999, "00:00:00"},
    {"negative_ignores_sign", -1.25, "06:00:00"},
};
INSTANTIATE_TEST_SUITE_P(Formats, TimeOfDay, ::testing::ValuesIn(kTimeCases),
                         [](const auto& info) { return caseName(info.param.name); });

class WholeNumber : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WholeNumber, RoundsAHalfAwayFromZero) { EXPECT_EQ(formatWhole(GetParam().in), GetParam().expected); }

// Halves go away from zero here, unlike in toInt16: 2.5 gives "3" and -2.5 gives "-3". A negative
// number that rounds to zero, such as -0.4, shows no minus sign.
const FormatCase kWholeCases[] = {
    {"ninety", 90, "90"},
    {"half_up", 2.5, "3"},
    {"half_down", -2.5, "-3"},
    {"mpbf_half", 2499.5, "2500"},
    {"below_half", 0.4, "0"},
    {"small_negative_no_minus_zero", -0.4, "0"},
    {"large_all_digits", 1e20, "100000000000000000000"},
};
INSTANTIATE_TEST_SUITE_P(Formats, WholeNumber, ::testing::ValuesIn(kWholeCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(Formats, NotAFiniteNumberIsAnOverflow) {
  EXPECT_EQ(faultNumber([] { formatTimeOfDay(std::numeric_limits<double>::infinity()); }), err::kOverflow);
  EXPECT_EQ(faultNumber([] { formatWhole(std::nan("")); }), err::kOverflow);
  // A failing format leaves the figure it would have replaced.
  std::string out = "17";
  EXPECT_EQ(faultNumber([&] { formatWhole(-std::numeric_limits<double>::infinity(), out); }), err::kOverflow);
  EXPECT_EQ(faultNumber([&] { formatTimeOfDay(std::nan(""), out); }), err::kOverflow);
  EXPECT_EQ(out, "17");
}

// The formats are written without printf; in the classic locale they must still read exactly as
// printf writes them, on both sides of every shortcut (whole numbers of 7, 15 and 18 digits).
std::string printed(const char* format, double x) {
  // The buffer must hold the longest sample written out in full: 1e300 takes 301 digits with
  // "%.0f". snprintf would cut off a longer text without failing.
  char b[512];
  std::snprintf(b, sizeof b, format, x);
  return b;
}

std::vector<double> formatSamples() {
  std::vector<double> xs;
  // The last limit is 2^53, above which doubles lie 2 apart. Near 1e18 they lie 128 apart, so
  // there the five offsets all give 1e18 itself.
  for (double limit : {1e7, 1e15, 1e18, 9007199254740992.0})
    for (double d : {-2.0, -1.0, 0.0, 1.0, 2.0}) xs.insert(xs.end(), {limit + d, -(limit + d)});
  // 4.9e-324 is the smallest positive double, and 1e300 and -1e-300 lie outside the range of a
  // float.
  for (double x : {0.5, 1.5, 2.5, -0.5, 1e-5, 0.0001, 123456.75, 1e300, -1e-300, 4.9e-324}) xs.push_back(x);
  // Halves and their neighbours, where rounding without a call could go the other way, up to where
  // a double holds no more halves; the 16-bit ends; seconds of a day and their halves.
  for (double whole = 0; whole < 1e16; whole = whole * 3 + 1)
    for (double x : {whole + 0.5, std::nextafter(whole + 0.5, 0.0), std::nextafter(whole + 0.5, 1e300)})
      xs.insert(xs.end(), {x, -x});
  // The last value is the largest double below 0.5. Rounding by adding 0.5 and cutting off would
  // give 1 for it, because the sum itself rounds up to 1.
  for (double x : {32767.0, 32767.5, 32768.0, -32768.0, -32768.5, -32769.0, 0.49999999999999994})
    xs.push_back(x);
  // A step of 997 shares no factor with 60, so the samples vary in seconds and minutes as well as
  // hours. Each second is taken exactly, at its half and just to either side of the half.
  for (int second = 0; second <= 86400; second += 997)
    for (double half : {0.0, 0.5, 0.49999, 0.50001}) xs.push_back((second + half) / 86400);
  // The fixed seed makes the engine repeat its sequence on each run. The distributions may still
  // turn it into different samples under another standard library.
  std::mt19937_64 random(20240501);
  for (int i = 0; i < 3000; ++i) {
    // Drawing the power of ten first spreads the samples evenly over the magnitudes from 1e-8 to
    // 1e20. A plain uniform draw up to 1e20 would hardly ever give a small number.
    const double magnitude = std::pow(10.0, std::uniform_int_distribution<int>(-8, 20)(random));
    const double x = std::uniform_real_distribution<double>(-1, 1)(random) * magnitude;
    xs.push_back(x);
    xs.push_back(std::trunc(x));
  }
  return xs;
}

TEST(Formats, ReadAsPrintfWritesThem) {
  for (const double x : formatSamples()) {
    SCOPED_TRACE(printed("%.17g", x));
    // Zero is left out because printf writes negative zero as "-0" while decimal writes "0".
    // Negative zeros do occur here, from truncating samples such as -0.3.
    if (x != 0) {
      EXPECT_EQ(decimal(x), printed("%.15G", x));
    }
    const float f = static_cast<float>(x);
    // Narrowing to a float can turn a tiny sample into zero and a huge one into infinity, so both
    // are checked on the float and not on x.
    if (f != 0 && std::isfinite(f)) {
      EXPECT_EQ(toText(Value::single(f)), printed("%.7G", f));
    }
    // The sample is rounded before printing because "%.0f" sends ties to the even neighbour: 2.5
    // would print as "2" where formatWhole gives "3". A result of zero is written out by hand to
    // avoid printf's "-0".
    const std::string whole = std::round(x) != 0 ? printed("%.0f", std::round(x)) : "0";
    EXPECT_EQ(formatWhole(x), whole);
    // The expected time is worked out separately: the fraction of the day in seconds, rounded,
    // with 86400 wrapped to 0. For -1.25 the fraction is 0.25, which gives 21600 seconds and
    // "06:00:00".
    const long long s = std::llround(std::fabs(x - std::trunc(x)) * 86400.0) % 86400;
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    EXPECT_EQ(formatTimeOfDay(x), hms);
    // Into a string that held another figure, as the rows write them.
    std::string out = "a text longer than the short-string buffer";
    formatWhole(x, out);
    EXPECT_EQ(out, whole);
    formatTimeOfDay(x, out);
    EXPECT_EQ(out, hms);
    Value cell = Value::dbl(x);
    out = "-1";
    toText(cell, out);
    EXPECT_EQ(out, toText(cell));
  }
}

// Short texts are compared and copied word-wise: every length up to and past 16, a difference at
// each place, and a text of the same length written over another in place.
TEST(ShortText, ComparesAndCopiesEveryLengthWhole) {
  // The 18 characters are all different and none is '#', so a '#' put at any place is a real
  // difference, and a part copied to the wrong place shows.
  const std::string source = "0123456789abcdefgh";
  for (std::size_t n = 0; n <= 16; ++n) {
    SCOPED_TRACE(n);
    const std::string a = source.substr(0, n);
    EXPECT_TRUE(short_text::same(a.data(), a.data(), n));
    for (std::size_t k = 0; k < n; ++k) {
      std::string b = a;
      b[k] = '#';
      EXPECT_FALSE(short_text::same(a.data(), b.data(), n)) << "differing at " << k;
      // The new text has the same length as the old one and differs at place k alone, so a byte
      // the overwrite missed would leave the '#' standing.
      Value caption = Value::text(b);
      caption.assignText(a);
      EXPECT_EQ(caption.str(), a);
    }
    std::string into(n, '#');
    // The target already has n characters; copy writes into that storage and does not resize the
    // string.
    short_text::copy(into.data(), a.data(), n);
    EXPECT_EQ(into, a);
  }
  // Texts of any length: a longer one, a prefix, one differing only at its last place.
  EXPECT_TRUE(short_text::equal(source, source));
  EXPECT_FALSE(short_text::equal(source, source.substr(0, 16)));
  // Both texts have 18 characters and differ at the last, beyond the first 16 bytes.
  EXPECT_FALSE(short_text::equal(source, "0123456789abcdefg#"));
  EXPECT_TRUE(short_text::equal("", ""));
}

// --- comparison -------------------------------------------------------------------------------------

// A text overwritten in place must never change a copy that shares it.
TEST(AssignText, LeavesEveryCopyAsItWas) {
  Value caption = Value::text("17");
  // The copy is taken before the overwrite and must keep "17" even though the new text is much
  // longer.
  const Value shared = caption;
  caption.assignText("a designation longer than a short string");
  EXPECT_EQ(shared.str(), "17");
  EXPECT_EQ(caption.str(), "a designation longer than a short string");
  caption.assignText("18");  // no copy shares it now
  EXPECT_EQ(caption, Value::text("18"));
  Value number = Value::i16(4);
  // Assigning text also replaces a value of another kind: the number 4 becomes the text "x".
  number.assignText("x");
  EXPECT_EQ(number, Value::text("x"));
}

TEST(CompareNumeric, EmptyCountsAsZeroAndTextMustBeNumeric) {
  // The result is the sign of the comparison: -1, 0 or 1. An empty value counts as 0 on either
  // side, so it is less than 1 and greater than -0.5.
  EXPECT_EQ(compareNumeric(Value(), Value::dbl(0)), 0);
  EXPECT_EQ(compareNumeric(Value(), Value::i16(1)), -1);
  EXPECT_EQ(compareNumeric(Value::text("5"), Value::i16(4)), 1);
  EXPECT_EQ(compareNumeric(Value::dbl(-0.5), Value()), -1);
  EXPECT_EQ(faultNumber([] { compareNumeric(Value::text("x"), Value()); }), err::kTypeMismatch);
}

// --- dates ------------------------------------------------------------------------------------------

struct DateCase {
  const char* name;
  double serial;
  int year, month, day;
};

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, SerialAndCivilDateAgree) {
  const DateCase& c = GetParam();
  const CivilDate d = civilFromSerial(c.serial);
  EXPECT_EQ(d.year, c.year);
  EXPECT_EQ(d.month, c.month);
  EXPECT_EQ(d.day, c.day);
  // The way back gives the whole day, so the time of day is cut off towards zero: -1.25 must come
  // back as -1.
  EXPECT_EQ(serialFromCivil(c.year, c.month, c.day), std::trunc(c.serial));
}

// Day 0 is 1899-12-30. The fraction is a time of day whatever the sign, so -0.5 still falls on day
// 0 and -1.25 on day -1, the 29th. 1900 was no leap year: day 2 is January 1, which makes day 60
// February 28.
const DateCase kDateCases[] = {
    {"shift_day", 41703, 2014, 3, 5},
    {"shift_day_evening", 41703.9, 2014, 3, 5},
    {"epoch", 0, 1899, 12, 30},
    {"before_noon_of_epoch", -0.5, 1899, 12, 30},
    {"day_before_epoch", -1.25, 1899, 12, 29},
    {"first_of_1900", 2, 1900, 1, 1},
    {"no_leap_day_1900", 60, 1900, 2, 28},
    {"leap_day_2000", 36585, 2000, 2, 29},
    {"unix_epoch", 25569, 1970, 1, 1},
    {"first_day", -657434, 100, 1, 1},
    {"last_day", 2958465, 9999, 12, 31},
};
INSTANTIATE_TEST_SUITE_P(Conversions, Dates, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(Dates, RoundTripOverCenturies) {
  // A step of 997 days visits some 3600 dates from year 100 on, in changing months and days. The
  // serials are whole numbers that a double holds exactly, so comparing with == is sound.
  for (double s = -657434; s <= 2958465; s += 997) {
    const CivilDate d = civilFromSerial(s);
    ASSERT_EQ(serialFromCivil(d.year, d.month, d.day), s) << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(Dates, OutsideTheRuntimeRangeIsAnOverflow) {
  // These serials lie one day past the last and one day before the first date of the table above.
  // NaN needs its own check because it compares false with both limits.
  EXPECT_EQ(faultNumber([] { civilFromSerial(2958466); }), err::kOverflow);
  EXPECT_EQ(faultNumber([] { civilFromSerial(-657435); }), err::kOverflow);
  EXPECT_EQ(faultNumber([] { civilFromSerial(std::nan("")); }), err::kOverflow);
}

}  // namespace
}  // namespace qmv
