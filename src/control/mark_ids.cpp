/*
 * Gives the distinct marks dense ids in one pass, filling the lookup array, the bit set and the
 * per-mark list together.
 */
#include "control/mark_ids.h"

namespace qmv {

MarkIds::MarkIds(const std::vector<std::int16_t>& tags) : tags_(tags) {
  if (tags.empty()) return;
  ids_.assign(std::size_t{UINT16_MAX} + 1, 0);
  marked_.assign((std::size_t{UINT16_MAX} + 1) / 64, 0);
  tagIds_.reserve(tags.size());
  for (const std::int16_t tag : tags) {
    const auto k = static_cast<std::size_t>(tag - INT16_MIN);
    std::int16_t& idPlus1 = ids_[k];
    if (idPlus1 == 0) {
      idPlus1 = static_cast<std::int16_t>(++count_);
      marked_[k / 64] |= std::uint64_t{1} << (k % 64);
    }
    // A repeated tag keeps its first id: 7, 9, 7 give 0, 1, 0.
    tagIds_.push_back(idPlus1 - 1);
  }
}

}  // namespace qmv
