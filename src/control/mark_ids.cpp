#include "control/mark_ids.h"

#include <algorithm>
#include <bit>

namespace qmv {

MarkIds::MarkIds(const std::vector<std::int16_t>& tags) : tags_(tags) {
  if (tags.empty()) return;
  marked_.assign(65536 / 64, 0);
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * tags.size()));
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  shift_ = 64 - std::countr_zero(size);
  tagIds_.reserve(tags.size());
  for (const std::int16_t tag : tags) {
    Slot& s = slotOf(tag);
    if (s.number == kFree) {
      s = Slot{tag, static_cast<std::int32_t>(count_++)};
      const unsigned bit = static_cast<unsigned>(tag - INT16_MIN);
      marked_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    tagIds_.push_back(s.id);
  }
}

}  // namespace qmv
