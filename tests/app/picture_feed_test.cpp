// What a picture client is sent: a change only onto the page it holds, else the whole page once it
// has written what it has; whatever order changes, finished writes and their news come in, it ends
// on the page the panel shows, and never has more than one message on its way.

#include "web/picture_feed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmv::test {
namespace {

using Send = panel::PictureFeed::Send;

TEST(PictureFeed, AChangeGoesOnlyOntoThePageTheClientHolds) {
  struct Case {
    const char* name;
    std::uint64_t held, base;
    bool changeable, writing;
    Send sent;
    std::uint64_t heldAfter;
  };
  const Case cases[] = {
      {"onto its page", 3, 3, true, false, Send::Change, 4},
      {"still writing: missed", 3, 3, true, true, Send::Nothing, 3},
      {"missed one, written, its news not yet in", 2, 3, true, false, Send::WholePage, 4},
      {"another size", 3, 3, false, false, Send::WholePage, 4},
      {"another size while writing", 3, 3, false, true, Send::Nothing, 3},
      {"already has it", 4, 3, true, false, Send::Nothing, 4},
  };
  for (const Case& c : cases) {
    panel::PictureFeed feed(c.held);
    EXPECT_EQ(feed.changed(c.base, c.base + 1, c.changeable, c.writing), c.sent) << c.name;
    EXPECT_EQ(feed.held(), c.heldAfter) << c.name;
  }
}

TEST(PictureFeed, AClientThatMissedAChangeGetsTheWholePageOnceWrittenAndOnlyOnce) {
  panel::PictureFeed feed(1);
  EXPECT_EQ(feed.changed(1, 2, true, true), Send::Nothing);
  EXPECT_EQ(feed.changed(2, 3, true, true), Send::Nothing);
  EXPECT_EQ(feed.written(3, true), Send::Nothing) << "part of the last message still to write";
  EXPECT_EQ(feed.written(3, false), Send::WholePage);
  EXPECT_EQ(feed.written(3, false), Send::Nothing) << "a second whole page";
  EXPECT_EQ(feed.changed(3, 4, true, false), Send::Change);
  // Caught up before its news came: the change after it is not drawn onto a page it never had.
  EXPECT_EQ(feed.changed(4, 5, true, true), Send::Nothing);
  EXPECT_EQ(feed.changed(5, 6, true, false), Send::WholePage);
  EXPECT_EQ(feed.written(6, false), Send::Nothing);
}

// A client and its socket as the feed sees them, with every message checked as the page would
// draw it: a change onto another page than the one it starts from is a wrong picture.
struct Model {
  std::uint64_t page = 0;             // what the panel shows
  std::uint64_t shown = 0;            // what the client has drawn
  std::optional<std::uint64_t> on;    // the whole page or change on its way: the version it brings
  std::optional<std::uint64_t> from;  // a change's base
  bool news = false;                  // a write finished, its news not yet handled
  panel::PictureFeed feed{0};
  std::string fault;

  void take(Send what, std::uint64_t base) {
    if (what == Send::Nothing) return;
    if (on) fault = "a second message while one is on its way";
    on = page;
    from = what == Send::Change ? std::optional(base) : std::nullopt;
  }
  void event(char e) {
    switch (e) {
      case 'c':  // a change drawn
      case 'r':  // the page's size changed
        ++page;
        take(feed.changed(page - 1, page, e == 'c', on.has_value()), page - 1);
        break;
      case 'w':  // the socket wrote all it had
        if (!on) break;
        if (from && *from != shown) fault = "a change onto a page the client does not have";
        shown = *on;
        on.reset();
        news = true;
        break;
      case 'n':  // the news of written bytes
        if (!news) break;
        news = false;
        take(feed.written(page, on.has_value()), 0);
        break;
      case 't':  // the clock's second: clients looked at again
        take(feed.written(page, on.has_value()), 0);
        break;
    }
  }
};

TEST(PictureFeed, EveryOrderOfEventsEndsOnThePageShown) {
  const std::string events = "crwnt";
  constexpr int kLength = 7;
  std::vector<int> at(kLength, 0);
  for (bool more = true; more;) {
    std::string sequence;
    for (int i : at) sequence += events[i];
    Model m;
    m.on = 0;  // the whole page it connected with
    for (char e : sequence) m.event(e);
    // Everything written and its news handled, as often as it takes.
    for (int round = 0; round < 3; ++round) {
      m.event('w');
      m.event('n');
    }
    ASSERT_EQ(m.fault, "") << sequence;
    ASSERT_FALSE(m.on) << sequence;
    ASSERT_EQ(m.shown, m.page) << sequence;
    more = false;
    for (int i = kLength - 1; i >= 0 && !more; --i) {
      more = ++at[i] < static_cast<int>(events.size());
      if (!more) at[i] = 0;
    }
  }
}

}  // namespace
}  // namespace qmv::test
