#pragma once
// What one client of the picture socket holds, and what it is sent next. The page moves from one
// version to the next with every change drawn; a change is sent only to a client that holds
// exactly the version it starts from and has nothing of an earlier message left to write. A client
// still writing misses the change, and a client that holds any other version gets the whole page
// instead, as soon as nothing is left to write: never a queue, and never a change onto a page the
// client does not have. "Holds" counts what is fully written to its socket: the socket delivers in
// order, so the client has it before anything sent after.

#include <cstdint>

namespace qmv::panel {

class PictureFeed {
 public:
  enum class Send { Nothing, Change, WholePage };

  // A client sent the whole page of `version`.
  explicit PictureFeed(std::uint64_t version) : held_(version) {}

  // The page went from `base` to `version`; `changeable`: the change can be drawn onto `base` (not
  // when the page's size changed). `writing`: the client's socket has bytes left to write.
  Send changed(std::uint64_t base, std::uint64_t version, bool changeable, bool writing);
  // The client's socket wrote bytes, `writing` if some are left; the page is at `version`.
  Send written(std::uint64_t version, bool writing);

  // The version the client holds once what it was sent is written.
  std::uint64_t held() const { return held_; }

 private:
  std::uint64_t held_;
};

}  // namespace qmv::panel
