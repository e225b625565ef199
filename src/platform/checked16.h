#pragma once
// 16-bit arithmetic as the system does it: a result outside -32768..32767 is an overflow Fault,
// never a silent wrap, because several behaviours (loop ends, report counters) depend on it.

#include <cstdint>

#include "platform/fault.h"

namespace qmv {

inline std::int16_t to16(std::int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) throw Fault::overflow();
  return static_cast<std::int16_t>(v);
}
// The 64-bit step is checked too, so no operand can wrap into the 16-bit range.
inline std::int16_t add16(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) throw Fault::overflow();
  return to16(r);
}
inline std::int16_t sub16(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) throw Fault::overflow();
  return to16(r);
}
inline std::int16_t mul16(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) throw Fault::overflow();
  return to16(r);
}

// Flags are 16-bit: True is -1, False 0; any non-zero value counts as true when tested.
using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline constexpr Flag flag(bool b) { return b ? kTrue : kFalse; }

}  // namespace qmv
