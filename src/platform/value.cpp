#include "platform/value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/fault.h"
#include "platform/text.h"

namespace qmv {

namespace {
const std::string kNoText;
// The runtime's date range: 0100-01-01 .. 9999-12-31.
constexpr double kFirstSerial = -657434, kLastSerial = 2958465;

// Line ends too, around a number or a flag written as text.
constexpr std::string_view kWhiteSpace = " \t\r\n";

bool isBlank(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }

std::string_view trimmed(std::string_view s) { return trimBlanks(s, kWhiteSpace); }

// Round to nearest, a half to the even neighbour, whatever the current rounding mode is.
double roundHalfEven(double x) {
  double r = std::round(x);  // half away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

// The panel app runs under the operator's locale (a German panel writes "0,5" with printf), so
// numbers are read and written with the locale-independent <charconv> functions only.
enum class Parsed { Ok, None, OutOfRange };

// Reads a whole decimal number (an optional sign, digits, point, exponent) from `t`.
Parsed readNumber(std::string_view t, double& out) {
  if (t.empty()) return Parsed::None;
  std::string_view body = t;
  bool negative = false;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // from_chars would also take "inf", "nan" and a second sign; the runtime takes digits only.
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.'))
    return Parsed::None;
  double d = 0;
  const auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
  if (ec == std::errc::invalid_argument || end != body.data() + body.size()) return Parsed::None;
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is 0, as the runtime reads it; too large is an overflow.
    const std::size_t e = body.find_first_of("eE");
    const std::string_view whole = body.substr(0, std::min(body.find('.'), e));
    const bool tiny = e != std::string_view::npos ? body.substr(e + 1).starts_with('-')
                                                  : whole.find_first_not_of('0') == std::string_view::npos;
    if (!tiny) return Parsed::OutOfRange;
    d = 0;
  }
  out = negative ? -d : d;
  return Parsed::Ok;
}

// The digits of n, with a minus for a negative one, written backwards so that they end at `end`;
// the first of them. Two at a time: the rows write a few hundred on an update.
char* wholeDigitsBefore(char* end, long long n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const bool negative = n < 0;
  // Through unsigned, so that the most negative number has a magnitude.
  unsigned long long u =
      negative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  while (u >= 100) {
    const unsigned long long pair = u % 100;
    u /= 100;
    end -= 2;
    end[0] = kPairs[2 * pair];
    end[1] = kPairs[2 * pair + 1];
  }
  if (u >= 10) {
    end -= 2;
    end[0] = kPairs[2 * u];
    end[1] = kPairs[2 * u + 1];
  } else {
    *--end = static_cast<char>('0' + u);
  }
  if (negative) *--end = '-';
  return end;
}

// `chars` as the whole of `out`. A figure rewritten on each update mostly keeps its length, and the
// bytes are then copied without a call.
void assignChars(std::string& out, const char* chars, std::size_t n) {
  if (out.size() != n || n > 16) return void(out.assign(chars, n));
  short_text::copy(out.data(), chars, n);
}

// A whole number's digits as the whole of `out`.
void assignWholeDigits(std::string& out, long long n) {
  char b[24];
  char* const end = b + sizeof b;
  const char* first = wholeDigitsBefore(end, n);
  assignChars(out, first, static_cast<std::size_t>(end - first));
}

// A whole number in plain digits; the callers hold it to fewer digits than an int64_t carries.
void appendWholeDigits(std::string& out, double whole) {
  char b[24];
  char* const end = b + sizeof b;
  const char* first = wholeDigitsBefore(end, static_cast<long long>(whole));
  out.append(first, static_cast<std::size_t>(end - first));
}
std::string wholeDigits(double whole) {
  std::string s;
  appendWholeDigits(s, whole);
  return s;
}

// Whole numbers of at most `precision` digits read the same in plain digits, which are much
// quicker to write than the general form; fault numbers and counts are such numbers.
bool plainWhole(double x, int precision) {
  // Exact: powers of ten to 1E+22 are doubles.
  constexpr double kLimits[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  return x == std::trunc(x) && std::fabs(x) < kLimits[precision];
}

std::string formatted(double x, int precision) {
  if (plainWhole(x, precision)) return wholeDigits(x);
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, x, std::chars_format::general, precision);
  std::string s(b, r.ptr);
  // The runtime writes exponents with a capital E ("1E-05", "1.5E+20").
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// Two digits of 0..99 with a leading zero, as "%02d" writes them.
void appendTwoDigits(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}
}  // namespace

Value Value::text(std::string s) {
  Value v;
  v.bits_ = reinterpret_cast<std::uintptr_t>(new Text{std::move(s)});
  v.type_ = VType::String;
  return v;
}

void Value::assignText(std::string_view s) {
  // One reference is this value's own: nobody else can take another meanwhile.
  if (type_ == VType::String && text()->references.load(std::memory_order_acquire) == 1) {
    assignChars(text()->chars, s.data(), s.size());
    return;
  }
  *this = Value::text(std::string(s));
}

const std::string& Value::noText() { return kNoText; }

bool operator==(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  if (a.type_ == VType::String) return a.str() == b.str();
  return a.number() == b.number();
}

bool parseNumber(std::string_view text, double& out) { return readNumber(trimmed(text), out) == Parsed::Ok; }

double leadingNumber(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  // Whole numbers of up to 15 digits, such as the scale's captions read on every update, are
  // exact as they are summed.
  {
    size_t j = i < n && (text[i] == '+' || text[i] == '-') ? i + 1 : i;
    const size_t first = j;
    double whole = 0;
    while (j < n && j - first < 15 && std::isdigit(static_cast<unsigned char>(text[j])))
      whole = whole * 10 + (text[j++] - '0');
    const bool more = j < n && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' ||
                                text[j] == 'e' || text[j] == 'E');
    if (j > first && !more) return i < n && text[i] == '-' ? -whole : whole;
  }
  std::string num;
  if (i < n && (text[i] == '+' || text[i] == '-')) num += text[i++];
  bool digits = false;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) num += text[i++], digits = true;
  if (i < n && text[i] == '.') {
    num += text[i++];
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) num += text[i++], digits = true;
  }
  if (!digits) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::string exp = "e";
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool expDigits = false;
    while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) exp += text[j++], expDigits = true;
    if (expDigits) num += exp;
  }
  double d = 0;
  if (readNumber(num, d) == Parsed::OutOfRange) throw Fault::overflow();
  return d;
}

double toDouble(const Value& v) {
  switch (v.type()) {
    case VType::Empty:
      return 0;
    case VType::String: {
      double d = 0;
      const Parsed p = readNumber(trimmed(v.str()), d);
      if (p == Parsed::OutOfRange) throw Fault::overflow();
      if (p != Parsed::Ok) throw Fault::typeMismatch();
      return d;
    }
    case VType::Object:
      throw Fault::typeMismatch();
    default:
      return v.number();
  }
}

std::int16_t roundToInt16(double x) {
  if (std::isnan(x)) throw Fault::overflow();
  const double r = roundHalfEven(x);
  if (r < -32768.0 || r > 32767.0) throw Fault::overflow();
  return static_cast<std::int16_t>(r);
}

std::int16_t toInt16(const Value& v) { return roundToInt16(toDouble(v)); }

std::int32_t toInt32(const Value& v) {
  const double x = toDouble(v);
  if (std::isnan(x)) throw Fault::overflow();
  const double r = roundHalfEven(x);
  if (r < -2147483648.0 || r > 2147483647.0) throw Fault::overflow();
  return static_cast<std::int32_t>(r);
}

bool toBool(const Value& v) {
  if (v.isNumeric()) return v.number() != 0;  // flags and numbers, read on every update
  if (v.isText()) {
    const std::string u = asciiUpper(trimmed(v.str()));
    if (u == "TRUE") return true;
    if (u == "FALSE") return false;
    double d = 0;
    if (!parseNumber(u, d)) throw Fault::typeMismatch();
    return d != 0;
  }
  return toDouble(v) != 0;
}

std::string decimal(double x) {
  std::string s;
  appendDecimal(s, x);
  return s;
}

void appendDecimal(std::string& out, double x) {
  if (x == 0)  // also -0
    out += '0';
  else if (plainWhole(x, 15))
    appendWholeDigits(out, x);
  else
    out += formatted(x, 15);
}

std::string formatTimeOfDay(double days) {
  std::string out;
  formatTimeOfDay(days, out);
  return out;
}

void formatTimeOfDay(double days, std::string& out) {
  if (!std::isfinite(days)) throw Fault::overflow();
  // As in the runtime's dates, the time of day is the fraction without its sign: -1.25 is 06:00.
  const double fraction = std::fabs(days - std::trunc(days));
  // Rounded to the second, a half up, without a call: below 86400 the whole part and the rest
  // are exact.
  const double scaled = fraction * 86400.0;
  int s = static_cast<int>(scaled);
  if (scaled - s >= 0.5) ++s;
  if (s >= 86400) s -= 86400;
  const int parts[3] = {s / 3600, s / 60 % 60, s % 60};
  char b[8] = {0, 0, ':', 0, 0, ':', 0, 0};
  for (int k = 0; k < 3; ++k) {
    b[3 * k] = static_cast<char>('0' + parts[k] / 10);
    b[3 * k + 1] = static_cast<char>('0' + parts[k] % 10);
  }
  assignChars(out, b, sizeof b);
}

std::string formatWhole(double x) {
  std::string out;
  formatWhole(x, out);
  return out;
}

void formatWhole(double x, std::string& out) {
  if (!std::isfinite(x)) throw Fault::overflow();
  if (std::fabs(x) < 1e18) {
    // A half away from zero, as std::round, without the call: the part towards zero and the rest
    // are exact in this range (beyond 2^53 every double is whole and the rest 0).
    long long r = static_cast<long long>(x);
    const double rest = x - static_cast<double>(r);
    if (rest >= 0.5)
      ++r;
    else if (rest <= -0.5)
      --r;
    return assignWholeDigits(out, r);  // 0 for a small negative value, never "-0"
  }
  char b[400];
  const auto end = std::to_chars(b, b + sizeof b, std::round(x), std::chars_format::fixed, 0).ptr;
  out.assign(b, end);
}

std::string toText(const Value& v) {
  switch (v.type()) {
    case VType::Empty:
      return "";
    case VType::String:
      return v.str();
    case VType::Boolean:
      return v.number() != 0 ? "True" : "False";
    case VType::Single: {
      const double x = v.number();
      if (x == 0) return "0";
      return formatted(static_cast<float>(x), 7);
    }
    case VType::Date: {
      const double d = v.number();
      const double whole = std::trunc(d);
      std::string out;
      if (whole != 0 || d == 0) {
        const CivilDate c = civilFromSerial(whole);
        out = std::to_string(c.year);
        out += '-';
        appendTwoDigits(out, c.month);
        out += '-';
        appendTwoDigits(out, c.day);
      }
      if (d != whole) {
        // Appended piece by piece: prefixing a temporary trips a false -Wrestrict in GCC 12 at -O3.
        if (!out.empty()) out += ' ';
        out += formatTimeOfDay(d);
      }
      return out;
    }
    case VType::Object:
      throw Fault::typeMismatch();
    default:
      return decimal(v.number());
  }
}

void toText(const Value& v, std::string& out) {
  switch (v.type()) {
    case VType::Integer:
    case VType::Long:
    case VType::Double:
    case VType::Byte: {
      // Fault numbers and counts: whole, and written straight into `out`.
      const double x = v.number();
      if (plainWhole(x, 15)) return assignWholeDigits(out, static_cast<long long>(x));
      out.clear();
      return appendDecimal(out, x);
    }
    case VType::String:
      return void(out.assign(v.str()));
    default:
      out = toText(v);
  }
}

// Days-from-civil after H. Hinnant; serial day 0 is 1899-12-30, 25569 is 1970-01-01. The day of a
// negative serial is its whole part towards zero, as in the runtime (-0.5 is still 1899-12-30).
CivilDate civilFromSerial(double serial) {
  if (!(serial > kFirstSerial - 1 && serial < kLastSerial + 1)) throw Fault::overflow();
  long long z = static_cast<long long>(std::trunc(serial)) - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d};
}

double serialFromCivil(int year, int month, int day) {
  const long long y = year - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<double>(era * 146097 + doe - 719468 + 25569);
}

}  // namespace qmv
