/*
 * Picks what a client is sent next by comparing the version it holds with the page's.
 */
#include "web/picture_feed.h"

namespace qmv::panel {

PictureFeed::Send PictureFeed::changed(std::uint64_t base, std::uint64_t version, bool changeable,
                                       bool writing) {
  if (writing || held_ == version) return Send::Nothing;
  const bool onto = changeable && held_ == base;
  // Moves on at the decision, so the caller must send what is returned.
  held_ = version;
  return onto ? Send::Change : Send::WholePage;
}

PictureFeed::Send PictureFeed::written(std::uint64_t version, bool writing) {
  if (writing || held_ == version) return Send::Nothing;
  held_ = version;
  return Send::WholePage;
}

}  // namespace qmv::panel
