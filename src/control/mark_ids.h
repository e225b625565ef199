#pragma once
// The marks' fault numbers, each with a dense id, kept by the control from one ordering to the
// next: marks change when the operator sets them, and with a thousand marks making the ids cost
// as much as reading a sheet of a few hundred entries.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmv {

class MarkIds {
 public:
  static constexpr std::int32_t kNoMark = INT32_MIN;  // a number no 16-bit mark can equal

  MarkIds() = default;
  // The distinct numbers of `tags` get the ids 0, 1, ... in the order they first appear; `tags` are
  // the marks Tag holds, at most 1001 of them.
  explicit MarkIds(const std::vector<std::int16_t>& tags);

  // The marks these ids were made of.
  const std::vector<std::int16_t>& tags() const { return tags_; }
  // The number of distinct numbers.
  std::size_t count() const { return count_; }
  // The id of mark m's number.
  int ofTag(std::size_t m) const { return tagIds_[m]; }
  // The id of `number`, or -1 when no mark carries it (kNoMark and every number beyond 16 bits).
  int of(std::int32_t number) const {
    const auto k = static_cast<std::uint32_t>(number - INT16_MIN);
    return k <= UINT16_MAX && !ids_.empty() ? ids_[k] - 1 : -1;
  }
  // A cell's number as a mark's: a whole 16-bit number, else kNoMark.
  static std::int32_t numberOf(double number) {
    // Compared with its integer part by conversion: std::trunc is a library call on plain x86-64.
    if (!(number >= INT16_MIN && number <= INT16_MAX)) return kNoMark;
    const int whole = static_cast<int>(number);
    return number == whole ? whole : kNoMark;
  }

  // Whether a mark carries a cell's number (numberOf), from a bit per 16-bit number: the test of
  // every entry, taken once for a loop over them (kept in registers, and 8 KiB that stay in the
  // first-level cache while a large table is read). Valid while the ids are.
  class NumberTest {
   public:
    explicit NumberTest(const std::uint64_t* bits) : bits_(bits) {}
    bool operator()(double number) const {
      const auto k = static_cast<std::uint32_t>(numberOf(number) - INT16_MIN);
      return bits_ && k <= UINT16_MAX && (bits_[k / 64] >> (k % 64) & 1);
    }

   private:
    const std::uint64_t* bits_;  // null without marks
  };
  NumberTest numberTest() const { return NumberTest(marked_.empty() ? nullptr : marked_.data()); }

 private:
  std::vector<std::int16_t> tags_;
  std::size_t count_ = 0;
  std::vector<std::int32_t> tagIds_;  // by mark
  // By 16-bit number, from INT16_MIN on: its id + 1, or 0, so that it is cleared at the speed of
  // memory; empty without marks. A table of all 65536 numbers (128 KiB) answers each with one read,
  // where a hash table took a probe or more.
  std::vector<std::int16_t> ids_;
  std::vector<std::uint64_t> marked_;  // one bit per 16-bit number, as ids_; empty without marks
};

}  // namespace qmv
