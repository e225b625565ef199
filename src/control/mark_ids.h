#pragma once
// The marks' fault numbers, each with a dense id, kept by the control from one ordering to the
// next: marks change when the operator sets them, and with a thousand marks making the ids cost
// as much as reading a sheet of a few hundred entries.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qmv {

class MarkIds {
 public:
  static constexpr std::int32_t kNoMark = INT32_MIN;  // a number no 16-bit mark can equal

  MarkIds() = default;
  // The distinct numbers of `tags` get the ids 0, 1, ... in the order they first appear.
  explicit MarkIds(const std::vector<std::int16_t>& tags);

  // The marks these ids were made of.
  const std::vector<std::int16_t>& tags() const { return tags_; }
  // The number of distinct numbers.
  std::size_t count() const { return count_; }
  // The id of mark m's number.
  int ofTag(std::size_t m) const { return tagIds_[m]; }
  // The id of `number` (kNoMark for none), or -1 when no mark carries it.
  int of(std::int32_t number) const {
    if (!isMarked(number)) return -1;
    return slotOf(static_cast<std::int16_t>(number)).id;
  }
  // Most fault numbers carry no mark: a bit per 16-bit number answers those without a look-up.
  bool isMarked(std::int32_t number) const {
    const auto bit = static_cast<unsigned>(number - INT16_MIN);
    return number != kNoMark && !marked_.empty() && (marked_[bit / 64] >> (bit % 64) & 1);
  }

 private:
  static constexpr std::int32_t kFree = INT32_MIN;  // no 16-bit number
  struct Slot {
    std::int32_t number = kFree;
    std::int32_t id = -1;
  };
  // The slot holding `number`, or the free one where it belongs, in one flat table with open
  // addressing (a node-based map made one allocation per mark). Fibonacci hashing spreads runs of
  // consecutive numbers, which marks often are.
  const Slot& slotOf(std::int16_t number) const {
    std::size_t k = (static_cast<std::uint16_t>(number) * std::uint64_t{0x9E3779B97F4A7C15u}) >> shift_;
    while (slots_[k].number != number && slots_[k].number != kFree) k = (k + 1) & mask_;
    return slots_[k];
  }
  Slot& slotOf(std::int16_t number) { return const_cast<Slot&>(std::as_const(*this).slotOf(number)); }

  std::vector<std::int16_t> tags_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t count_ = 0;
  std::vector<std::int32_t> tagIds_;   // by mark
  std::vector<std::uint64_t> marked_;  // one bit per 16-bit number; empty without marks
};

}  // namespace qmv
