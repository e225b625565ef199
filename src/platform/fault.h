/*
 * Defines the exception type that carries an error number, a text and a source name together, plus
 * the numbers it is thrown with. The static makers pair a number with its fixed text, so throw
 * sites need not repeat either. They only build a Fault; the caller throws it, as in throw
 * Fault::overflow().
 */
#pragma once
// Fault: what a failing step throws. Numbers follow the classic BASIC runtime error numbers, so a
// report names the same failure an operator's service engineer knows from the original panels.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qmv {

namespace err {
inline constexpr std::int32_t kInvalidCall = 5;
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kSubscript = 9;
inline constexpr std::int32_t kDivisionByZero = 11;
inline constexpr std::int32_t kTypeMismatch = 13;
inline constexpr std::int32_t kBadFileName = 52;
inline constexpr std::int32_t kFileNotFound = 53;
inline constexpr std::int32_t kFileAccess = 75;
inline constexpr std::int32_t kObjectNotSet = 91;
inline constexpr std::int32_t kNotSupported = 438;
}  // namespace err

class Fault : public std::runtime_error {
 public:
  // The base class is initialised first and copies the description for what(); only afterwards is
  // the parameter moved into description_. Both therefore hold the same text.
  Fault(std::int32_t number, std::string description, std::string source = "QMV_VazezeDur")
      : std::runtime_error(description),
        number_(number),
        description_(std::move(description)),
        source_(std::move(source)) {}

  std::int32_t number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& source() const { return source_; }

  static Fault overflow() { return Fault(err::kOverflow, "Overflow"); }
  static Fault subscript() { return Fault(err::kSubscript, "Subscript out of range"); }
  static Fault typeMismatch() { return Fault(err::kTypeMismatch, "Type mismatch"); }
  static Fault divisionByZero() { return Fault(err::kDivisionByZero, "Division by zero"); }
  static Fault objectNotSet() {
    return Fault(err::kObjectNotSet, "Object variable or With block variable not set");
  }
  // Appends the refused member to the text, so "Key1.Caption" ends the message after the colon.
  static Fault notSupported(const std::string& what) {
    return Fault(err::kNotSupported, "Object doesn't support this property or method: " + what);
  }

 private:
  std::int32_t number_;
  std::string description_;
  std::string source_;
};

}  // namespace qmv
