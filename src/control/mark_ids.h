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
  // Most fault numbers carry no mark: a bit per 16-bit number answers those from 8 KiB, which stay
  // in the first-level cache while a large table is read.
  bool isMarked(std::int32_t number) const {
    const auto k = static_cast<std::uint32_t>(number - INT16_MIN);
    return k <= UINT16_MAX && !marked_.empty() && (marked_[k / 64] >> (k % 64) & 1);
  }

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
