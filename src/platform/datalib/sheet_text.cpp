// Reading and splitting sheet files, and reading one cell's text as a value.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/confined_open.h"
#include "platform/datalib/sheet_library.h"
#include "platform/fault.h"

namespace qmv::datalib {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "KawoLib";
// Offsets and lengths are 32-bit with one bit spare; sheets of the plant are a few megabytes.
constexpr std::size_t kMaxSheetBytes = 0x7FFFFFFFu;
static_assert(kMaxSheetRead <= kMaxSheetBytes);

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digits(std::string_view s, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// True when s[at..at+pattern) matches `pattern`, where 'd' stands for a digit.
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

// "YYYY-MM-DD" at `at` as serial days; false when it is no calendar date.
bool readDate(std::string_view s, std::size_t at, double& serial) {
  if (!matches(s, at, "dddd-dd-dd")) return false;
  const int y = digits(s, at, 4), m = digits(s, at + 5, 2), d = digits(s, at + 8, 2);
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
  serial = serialFromCivil(y, m, d);
  return true;
}

// "hh:mm:ss" (or "h:mm:ss") filling s from `at` to its end, as a fraction of a day.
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

// Clinger's fast path for a decimal with an exponent as well (see readPlainDecimal): one
// multiplication or division rounds exactly as from_chars does. False when the text takes longer
// to decide.
bool readExactDecimal(std::string_view s, double& out) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  DecimalDigits d;
  p = readDecimalDigits(p, end, d);
  if (d.count == 0 || d.count > 19) return false;
  int exponent = -static_cast<int>(d.afterPoint);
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
  if (d.mantissa > kMaxExactMantissa || exponent < -kMaxExactPower || exponent > kMaxExactPower) return false;
  const double m = static_cast<double>(d.mantissa);
  const double v = exponent < 0 ? m / kExactPowersOfTen[-exponent] : m * kExactPowersOfTen[exponent];
  out = negative ? -v : v;
  return true;
}

// A plain decimal number, as the data-collection system writes them: optional sign, digits with
// an optional point and exponent. "inf", "nan" and hexadecimal spellings stay texts.
bool readNumber(std::string_view s, double& out) {
  const std::size_t b = s[0] == '+' ? 1 : 0;  // from_chars takes no plus sign
  const std::size_t mantissa = b == 0 && s[0] == '-' ? 1 : b;
  if (mantissa >= s.size() || !(isDigit(s[mantissa]) || s[mantissa] == '.')) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data() + b, end, out, std::chars_format::general);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

SheetText::SheetText(std::string bytes, std::size_t rows) : bytes_(std::move(bytes)) { split(rows, nullptr); }

namespace {

// The end of the unquoted cell from `at` on: its delimiter, or n. The string's own terminator
// stops the scan at the end; a NUL inside the bytes does not end the cell.
std::size_t unquotedEnd(const char* d, std::size_t at, std::size_t n) {
  for (;;) {
    while (d[at] != ',' && d[at] != '\n' && d[at] != '\0') ++at;
    if (at >= n || d[at] != '\0') return at;
    ++at;
  }
}

}  // namespace

// One cell from `pos` on, its span pushed: the position of its delimiter, or n. The delimiter is
// "," inside a row; anything else there ends the row (the string's terminator at n as well).
inline std::size_t SheetText::splitCell(const char* d, std::size_t pos, std::size_t n) {
  if (d[pos] == '"') return splitQuotedCell(d, pos, n);
  const std::size_t end = unquotedEnd(d, pos, n);
  std::size_t cellEnd = end;
  if ((end == n || d[end] == '\n') && cellEnd > pos && d[cellEnd - 1] == '\r') --cellEnd;
  push(pos, cellEnd - pos);
  return end;
}

// Quoted: runs to the closing quote (a doubled quote stands for one); text after the closing quote
// up to the delimiter is kept, as spreadsheet programs do. Out of line: sheets seldom quote, and the
// loops of plain cells stay short without it.
std::size_t SheetText::splitQuotedCell(const char* d, std::size_t pos, std::size_t n) {
  const std::size_t start = pos + 1;
  std::size_t r = start, contentEnd = n;
  bool doubled = false;
  while (r < n) {
    const void* q = std::memchr(d + r, '"', n - r);
    if (!q) {
      r = n;
      break;
    }
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(q) - d);
    if (at + 1 < n && d[at + 1] == '"') {
      doubled = true;
      r = at + 2;
      continue;
    }
    contentEnd = at;
    r = at + 1;
    break;
  }
  if (contentEnd == n) {
    r = n;
    cutOff_ = true;
  }
  std::size_t end = r;
  while (end < n && d[end] != ',' && d[end] != '\n') ++end;
  std::size_t tailEnd = end;
  if ((end == n || d[end] == '\n') && tailEnd > r && d[tailEnd - 1] == '\r') --tailEnd;
  if (!doubled && tailEnd == r) {
    push(start, contentEnd - start);
  } else {
    const std::size_t from = unquoted_.size();
    for (std::size_t i = start; i < contentEnd; ++i) {
      unquoted_.push_back(d[i]);
      if (d[i] == '"') ++i;  // the second quote of a pair
    }
    unquoted_.append(d + r, tailEnd - r);
    if (unquoted_.size() > kMaxSheetBytes) throw Fault(err::kFileAccess, "Sheet too large", kSource);
    push(from, (unquoted_.size() - from) | kUnquotedBit);
  }
  return end;
}

// The cells of one row from `pos` on: the position after its end.
inline std::size_t SheetText::splitRow(const char* d, std::size_t pos, std::size_t n) {
  for (;;) {
    const std::size_t end = splitCell(d, pos, n);
    pos = end + 1;
    if (d[end] != ',') return pos;
  }
}

// Writes `v` into `out`: with kOverwrite over a cell that holds no text, without letting go of it
// first (a test per cell of the largest range that finds no text to let go of).
template <bool kOverwrite>
inline void store(Value& out, Value&& v) {
  if constexpr (kOverwrite)
    ::new (static_cast<void*>(&out)) Value(std::move(v));
  else
    out = std::move(v);
}

// One cell as splitCell splits it, converted into `out`. The plain decimal (see readPlainDecimal)
// or empty cell, which is nearly every cell asked for, is read while its bytes are scanned for the
// delimiter (a "\r" before a line end is not part of the cell); the bytes end in the string's
// terminator, which is no digit, point or delimiter, so the digit loops need no bound of their own.
// Every other cell takes the long way. Inline and with the value written in place: it runs for
// every cell of the largest range, and a call or a value made and moved per cell cost as much as
// reading it.
template <bool kOverwrite>
inline std::size_t SheetText::convertCell(const char* d, std::size_t pos, std::size_t n, Value& out) {
  const char* const from = d + pos;
  const char* p = from;
  const bool negative = *p == '-';
  p += negative || *p == '+';
  DecimalDigits digits;
  p = readDecimalDigits</*kTerminated=*/true>(p, nullptr, digits);
  const char* stop = p;
  if (*stop != ',' && *stop != '\n' && stop != d + n) {
    if (*stop != '\r' || (stop + 1 != d + n && stop[1] != '\n'))
      return convertCellTheLongWay<kOverwrite>(d, pos, n, out);
    ++stop;
  }
  double number = 0;
  if (readExactDigits(digits, negative, number))
    store<kOverwrite>(out, Value::dbl(number));
  else if (p == from)  // no digits, no sign, no point: an empty cell
    store<kOverwrite>(out, Value());
  else
    return convertCellTheLongWay<kOverwrite>(d, pos, n, out);
  push(pos, static_cast<std::size_t>(p - from));
  return static_cast<std::size_t>(stop - d);
}

template <bool kOverwrite>
std::size_t SheetText::convertCellTheLongWay(const char* d, std::size_t pos, std::size_t n, Value& out) {
  const std::size_t end = splitCell(d, pos, n);
  store<kOverwrite>(out, cellValue(text(cells_.back())));
  wroteTexts_ = wroteTexts_ || out.isText();
  return end;
}

// The rows from `pos` on up to and with row `rows`: the position after the last one.
inline std::size_t SheetText::splitRows(std::size_t pos, std::size_t rows) {
  const char* d = bytes_.data();
  const std::size_t n = bytes_.size();
  while (pos < n && rowStart_.size() < rows) {
    rowStart_.push_back(static_cast<std::uint32_t>(cells_.size()));
    pos = splitRow(d, pos, n);
  }
  return pos;
}

// One row from `pos` on whose cells firstColumn .. firstColumn + columns - 1 are converted into
// out[0 .. columns), those the row lacks as empty elements: the position after its end.
template <bool kOverwrite>
inline std::size_t SheetText::splitConvertingRow(const char* d, std::size_t pos, std::size_t n,
                                                 std::size_t firstColumn, std::size_t columns, Value* out) {
  std::size_t converted = 0;
  for (std::size_t column = 0; column < firstColumn; ++column) {
    const std::size_t end = splitCell(d, pos, n);
    pos = end + 1;
    if (d[end] != ',') goto rowEnded;
  }
  for (; converted < columns;) {
    const std::size_t end = convertCell<kOverwrite>(d, pos, n, out[converted++]);
    pos = end + 1;
    if (d[end] != ',') goto rowEnded;
  }
  return splitRow(d, pos, n);
rowEnded:
  for (; converted < columns; ++converted) store<kOverwrite>(out[converted], Value());
  return pos;
}

// The rows from `pos` on up to and with row `rows`, converting `values` on the way (see split), and
// the rows asked for that the sheet lacks: the position after the last row split.
template <bool kOverwrite>
std::size_t SheetText::splitConverting(std::size_t pos, std::size_t rows, const ValuesOnTheWay& values) {
  const char* d = bytes_.data();
  const std::size_t n = bytes_.size();
  // Held apart from `values`: every cell written might otherwise stand for them, and they would be
  // read again after each one.
  const std::size_t firstRow = values.firstRow, lastRow = firstRow + values.rows;
  const std::size_t firstColumn = values.firstColumn, columns = values.columns;
  Value* const out = values.out;
  pos = splitRows(pos, std::min(rows, firstRow));
  for (std::size_t r = rowStart_.size() - firstRow; pos < n && rowStart_.size() < std::min(rows, lastRow);
       ++r) {
    rowStart_.push_back(static_cast<std::uint32_t>(cells_.size()));
    Value* const row = out + r * columns;
    pos = splitConvertingRow<kOverwrite>(d, pos, n, firstColumn, columns, row);
  }
  pos = splitRows(pos, rows);
  // Rows asked for that the sheet lacks.
  for (std::size_t row = std::max(rowStart_.size(), firstRow); row < lastRow; ++row) {
    const std::size_t r = row - firstRow;
    for (std::size_t c = 0; c < columns; ++c) store<kOverwrite>(out[r * columns + c], Value());
  }
  return pos;
}

void SheetText::split(std::size_t rows, const ValuesOnTheWay* values) {
  cells_.clear();
  unquoted_.clear();
  rowStart_.clear();
  cutOff_ = false;
  wroteTexts_ = false;
  contentEnd_ = 0;
  if (bytes_.size() > kMaxSheetBytes) throw Fault(err::kFileAccess, "Sheet too large", kSource);
  const char* d = bytes_.data();
  const std::size_t n = bytes_.size();
  std::size_t pos = n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  cells_.reserve(n / 8 + 1);
  if (values && values->holdsNoTexts) {
    pos = splitConverting<true>(pos, rows, *values);
  } else if (values) {
    pos = splitConverting<false>(pos, rows, *values);
  } else {
    pos = splitRows(pos, rows);
  }
  rowStart_.push_back(static_cast<std::uint32_t>(cells_.size()));
  contentEnd_ = std::min(pos, n);
}

namespace {

// Counts the rows of a sheet's bytes as SheetText splits them, to stop reading after a given row: a
// quote opens a quoted cell only at the cell's start, and a doubled quote inside it stands for one.
class RowEnds {
 public:
  // The number of bytes of `chunk` up to and with the end of row `rows`; all of it when that row
  // does not end in it.
  std::size_t take(std::string_view chunk, std::size_t rows) {
    // Sheets seldom quote: outside a quoted cell, a chunk without a quote ends rows at its line
    // ends alone, found a word at a time rather than a byte at a time.
    if (state_ != State::Quoted && state_ != State::QuoteInQuoted && !chunk.empty() &&
        chunk.find('"') == std::string_view::npos) {
      for (std::size_t from = 0;;) {
        const std::size_t end = chunk.find('\n', from);
        if (end == std::string_view::npos) break;
        from = end + 1;
        if (++rows_ == rows) {
          state_ = State::CellStart;
          return from;
        }
      }
      state_ = chunk.back() == ',' || chunk.back() == '\n' ? State::CellStart : State::Unquoted;
      return chunk.size();
    }
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      const char c = chunk[i];
      switch (state_) {
        case State::CellStart:
          state_ = c == '"' ? State::Quoted : State::Unquoted;
          break;
        case State::Quoted:
          if (c == '"') state_ = State::QuoteInQuoted;
          continue;
        case State::QuoteInQuoted:
          state_ = c == '"' ? State::Quoted : State::AfterQuote;
          break;
        case State::Unquoted:
        case State::AfterQuote:
          break;
      }
      if (state_ == State::Quoted) continue;
      if (c == ',') state_ = State::CellStart;
      if (c == '\n') {
        state_ = State::CellStart;
        if (++rows_ == rows) return i + 1;
      }
    }
    return chunk.size();
  }
  std::size_t rows() const { return rows_; }

 private:
  enum class State { CellStart, Unquoted, Quoted, QuoteInQuoted, AfterQuote };
  State state_ = State::CellStart;
  std::size_t rows_ = 0;
};

constexpr std::string_view kTooLarge = "Sheet too large: ";

Fault tooLarge(const std::string& name) {
  return Fault(err::kFileAccess,
               std::string(kTooLarge) + name + " (more than " + std::to_string(kMaxSheetRead >> 20) +
                   " MB before the last row asked for)",
               kSource);
}

// An open file, closed with the object; reads as much as asked for or up to the end.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
  // The bytes read into `to` (fewer only at the end of the file); SIZE_MAX on an error.
  std::size_t readUpTo(char* to, std::size_t n) const {
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::read(fd, to + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return SIZE_MAX;
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    return got;
  }
};

}  // namespace

SheetText readSheet(const fs::path& file, std::size_t rows) {
  SheetText text;
  readSheet(file, rows, text);
  return text;
}

SheetLook lookAt(const fs::path& file) {
  SheetLook look;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return look;
  look.present = true;
  look.regular = S_ISREG(st.st_mode);
  look.size = static_cast<std::uintmax_t>(st.st_size);
  using namespace std::chrono;
  look.time = fs::file_time_type::clock::from_sys(sys_time<nanoseconds>(seconds(st.st_mtim.tv_sec)) +
                                                  nanoseconds(st.st_mtim.tv_nsec));
  return look;
}

void readSheet(const fs::path& file, std::size_t rows, SheetText& into, const ValuesOnTheWay* values,
               ConfinedRoots* confinedTo, const SheetLook* looked) {
  into.split(0, nullptr);  // no sheet, until this one is read
  const std::string name = file.filename().string();
  // Looked at before it is opened, so that a pipe or device of that name is never opened.
  const SheetLook look = looked ? *looked : lookAt(file);
  if (!look.present) throw Fault(err::kFileNotFound, "Sheet not found: " + name, kSource);
  // The system's own text, then the file and the system's reason.
  const auto unreadable = [&](const std::string& why) {
    return Fault(err::kFileAccess, "Sheet cannot be read: " + name + " (" + why + ")", kSource);
  };
  if (!look.regular) throw unreadable("not a file");
  errno = 0;
  const int fd = confinedTo ? confinedTo->open(file, O_CLOEXEC) : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == EXDEV)
    throw Fault(err::kBadFileName,
                "Source name refused: " + name + " leads outside " + confinedTo->roots().front().string(),
                kSource);
  if (fd < 0) throw unreadable(std::strerror(errno != 0 ? errno : EACCES));
  const Descriptor in{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw unreadable(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw unreadable("not a file");
  // A file that shrinks while being read gives what was there; the next change is seen anew.
  std::string& bytes = into.bytes_;
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  into.fileSize_ = size;
  if (rows == SIZE_MAX || size <= kWholeRead) {
    // One read into the buffer kept from the last time; the split stops at the last row asked for.
    if (size > kMaxSheetRead) throw tooLarge(name);
    bytes.resize(static_cast<std::size_t>(size));
    const std::size_t got = in.readUpTo(bytes.data(), bytes.size());
    if (got == SIZE_MAX) throw unreadable(std::strerror(errno != 0 ? errno : EIO));
    bytes.resize(got);
  } else {
    // A chunk at a time, as far as the last row asked for.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    RowEnds ends;
    std::vector<char> chunk(kChunk);
    bytes.clear();
    while (ends.rows() < rows) {
      const std::size_t got = in.readUpTo(chunk.data(), chunk.size());
      if (got == SIZE_MAX) throw unreadable(std::strerror(errno != 0 ? errno : EIO));
      if (got == 0) break;
      const std::size_t keep = ends.take({chunk.data(), got}, rows);
      if (bytes.size() + keep > kMaxSheetRead) throw tooLarge(name);
      bytes.append(chunk.data(), keep);
    }
  }
  into.split(rows, values);
  const auto invalid = [&](const std::string& why) {
    into.split(0, nullptr);
    return Fault(err::kFileAccess, "Sheet holds invalid data: " + name + " (" + why + ")", kSource);
  };
  if (const auto nul = into.content().find('\0'); nul != std::string_view::npos)
    throw invalid("a NUL byte at offset " + std::to_string(nul));
  if (into.cutOff()) throw invalid("it ends inside a quoted cell");
}

bool refusedAsTooLarge(const Fault& failure) {
  return failure.number() == err::kFileAccess && failure.description().starts_with(kTooLarge);
}

// Any cell; cellValue reads the plain decimals and the empty cells before it comes here.
Value cellValueBeyondTheShortWay(std::string_view cell) {
  std::size_t b = 0, e = cell.size();
  while (b < e && isBlank(cell[b])) ++b;
  while (e > b && isBlank(cell[e - 1])) --e;
  const std::string_view s = cell.substr(b, e - b);
  if (s.empty()) return Value();
  // No date or time reads as a decimal (they hold "-" or ":" after their first digits), so they
  // are tried first: plain decimals took the short way already.
  if (isDigit(s[0])) {
    double serial = 0, fraction = 0;
    if (s.size() == 10 && readDate(s, 0, serial)) return Value::date(serial);
    if (s.size() == 19 && s[10] == ' ' && readDate(s, 0, serial) && readTime(s, 11, fraction))
      return Value::date(serial + fraction);
    if ((s.size() == 7 || s.size() == 8) && readTime(s, 0, fraction)) return Value::date(fraction);
  }
  double number = 0;
  if (readExactDecimal(s, number) || readNumber(s, number)) return Value::dbl(number);
  return Value::text(std::string(cell));
}

}  // namespace qmv::datalib
