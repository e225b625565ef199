#pragma once
// Value: the dynamically typed value of the system (empty, flag, byte, 16/32-bit integer, single,
// double, date, text) and the conversions with the classic BASIC semantics the procedures rely on.
//
// Sections: Value, conversions to numbers and flags, conversions to text, comparison, dates.

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qmv {

// Type codes as the classic runtime numbers them; the INI store reports them in a message.
enum class VType : std::int16_t {
  Empty = 0,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  Date = 7,
  String = 8,
  Object = 9,
  Boolean = 11,
  Byte = 17,
};

// Sixteen bytes: a number, or for a text a counted reference to its characters, so that the large
// tables of the data library copy and drop their numbers without touching a reference count.
class Value {
 public:
  Value() = default;  // empty
  Value(const Value& o) : type_(o.type_), bits_(o.bits_) {
    if (type_ == VType::String) text()->references.fetch_add(1, std::memory_order_relaxed);
  }
  Value(Value&& o) noexcept : type_(o.type_), bits_(o.bits_) { o.type_ = VType::Empty; }
  Value& operator=(const Value& o) {
    Value copy(o);
    swap(copy);
    return *this;
  }
  // Directly, not through a swap: the library moves every cell of a changed range into place.
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      release();
      type_ = std::exchange(o.type_, VType::Empty);
      bits_ = o.bits_;
    }
    return *this;
  }
  ~Value() { release(); }

  static Value flag(bool b) { return Value(VType::Boolean, b ? -1.0 : 0.0); }
  static Value byte(std::uint8_t v) { return Value(VType::Byte, v); }
  static Value i16(std::int16_t v) { return Value(VType::Integer, v); }
  static Value i32(std::int32_t v) { return Value(VType::Long, v); }
  static Value single(float v) { return Value(VType::Single, v); }
  static Value dbl(double v) { return Value(VType::Double, v); }
  static Value date(double daysSince18991230) { return Value(VType::Date, daysSince18991230); }
  static Value text(std::string s);
  // Makes this value the text `s`. Characters no copy shares are overwritten in place, so that a
  // caption rewritten on every update allocates nothing.
  void assignText(std::string_view s);
  static Value object() { return Value(VType::Object, 0); }  // stands for "some other type" in tests

  VType type() const { return type_; }
  bool isEmpty() const { return type_ == VType::Empty; }
  bool isText() const { return type_ == VType::String; }
  // Empty and text are not numeric; flags, dates and all numbers are.
  bool isNumeric() const { return type_ != VType::Empty && type_ != VType::String && type_ != VType::Object; }
  // The stored number of a numeric value (flags -1/0, dates days); 0 for others.
  double number() const { return type_ == VType::String ? 0.0 : std::bit_cast<double>(bits_); }
  // The stored text of a text value; empty for others. Inline: captions are compared by the
  // hundred on every update.
  const std::string& str() const { return type_ == VType::String ? text()->chars : noText(); }

  // The very same value: same type and the same number bits or the same shared text. A write of
  // an identical value changes nothing.
  bool identical(const Value& o) const { return type_ == o.type_ && bits_ == o.bits_; }

  friend bool operator==(const Value& a, const Value& b);

 private:
  // Shared by the copies of one text, counted as a shared pointer would count them.
  struct Text {
    std::string chars;
    std::atomic<long> references{1};
  };

  Value(VType t, double n) : type_(t), bits_(std::bit_cast<std::uint64_t>(n)) {}
  static const std::string& noText();
  Text* text() const { return reinterpret_cast<Text*>(static_cast<std::uintptr_t>(bits_)); }
  void release() {
    if (type_ == VType::String && text()->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete text();
  }
  void swap(Value& o) noexcept {
    std::swap(type_, o.type_);
    std::swap(bits_, o.bits_);
  }

  VType type_ = VType::Empty;
  // The number's bits, or the Text pointer, as a plain word rather than a union: a store of a
  // union with a pointer member may alias any pointer the compiler keeps, and it reloaded the
  // sheet's and the tables' internals after every cell the library wrote.
  std::uint64_t bits_ = 0;
};
static_assert(sizeof(Value) == 16, "tables of many values are copied and dropped whole");
static_assert(sizeof(std::uintptr_t) <= sizeof(std::uint64_t),
              "a text's pointer is kept in the number's word");

// --- short texts ---------------------------------------------------------------------------------

// Texts of up to 16 characters, as captions and figures mostly are, compared and copied as two
// words that may overlap rather than character by character: the rows handle a few hundred on an
// update. `n` is at most 16.
namespace short_text {
template <class Word>
Word word(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}
template <class Word>
bool sameAs(const char* a, const char* b, std::size_t n) {
  return word<Word>(a) == word<Word>(b) &&
         word<Word>(a + n - sizeof(Word)) == word<Word>(b + n - sizeof(Word));
}
inline bool same(const char* a, const char* b, std::size_t n) {
  if (n >= 8) return sameAs<std::uint64_t>(a, b, n);
  if (n >= 4) return sameAs<std::uint32_t>(a, b, n);
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}
template <class Word>
void copyAs(char* to, const char* from, std::size_t n) {
  const Word first = word<Word>(from), last = word<Word>(from + n - sizeof(Word));
  std::memcpy(to, &first, sizeof first);
  std::memcpy(to + n - sizeof(Word), &last, sizeof last);
}
inline void copy(char* to, const char* from, std::size_t n) {
  if (n >= 8) return copyAs<std::uint64_t>(to, from, n);
  if (n >= 4) return copyAs<std::uint32_t>(to, from, n);
  for (std::size_t k = 0; k < n; ++k) to[k] = from[k];
}
// Two texts of any length alike; short ones compared as above, without a call.
inline bool equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.size() > 16 ? a == b : same(a.data(), b.data(), a.size());
}
}  // namespace short_text

// --- conversions to numbers and flags (all throw Fault) -------------------------------------------

// Numeric value of v: empty is 0, text must read as a number entirely (else type mismatch).
double toDouble(const Value& v);
// Rounds a half to the even neighbour; outside -32768..32767 is an overflow.
std::int16_t toInt16(const Value& v);
std::int16_t roundToInt16(double x);
std::int32_t toInt32(const Value& v);
// Non-zero is true; texts "True"/"False" (any case) or numeric texts; others type mismatch.
bool toBool(const Value& v);
inline std::int16_t toFlag(const Value& v) { return toBool(v) ? -1 : 0; }
// The leading decimal number of a text (blanks skipped, sign, digits, point, exponent); 0 when none,
// an overflow when it is too large for a double.
double leadingNumber(std::string_view text);
// Parses a whole text as a number, as the runtime does for numeric texts; false when it is none.
bool parseNumber(std::string_view text, double& out);

// --- conversions to text --------------------------------------------------------------------------

// Numbers in decimal without blanks, flags "True"/"False", dates "YYYY-MM-DD" (with " hh:mm:ss"
// when they carry a time), empty as "".
std::string toText(const Value& v);
// The same text into `out`, in the memory it already has: the rows write their figures anew on
// every update.
void toText(const Value& v, std::string& out);
// Up to 15 significant digits, exponents as "1E-05" / "1.5E+20"; independent of the locale.
std::string decimal(double x);
// decimal(x) appended to `out`.
void appendDecimal(std::string& out, double x);
// "hh:mm:ss" of the fraction of a day (1.25 -> 06:00:00), rounded to the second; whole days are not
// shown, the sign is ignored (-0.25 -> 06:00:00). Not a finite number: overflow.
std::string formatTimeOfDay(double days);
// The same text into `out`, in the memory it already has; `out` is left as it was on a failure.
void formatTimeOfDay(double days, std::string& out);
// Whole-number format "0": rounded, a half away from zero, all digits (no exponent); never "-0".
std::string formatWhole(double x);
// The same text into `out`, in the memory it already has; `out` is left as it was on a failure.
void formatWhole(double x, std::string& out);

// --- dates ----------------------------------------------------------------------------------------

struct CivilDate {
  int year, month, day;
};
// The day of a serial (its whole part towards zero); outside 0100-01-01..9999-12-31 an overflow.
CivilDate civilFromSerial(double daysSince18991230);
double serialFromCivil(int year, int month, int day);

}  // namespace qmv
