#include "table/sorting.h"

// The procedure orders a list of entry indexes, one per position 0..N - 1 that the table has, and
// rearranges the table once at the end: pinning a mark far down a table of 32000 entries then
// shifts no entries one by one.
//
// Pinning the marks in turn, each one's entry searched from the top and moved to the mark's
// position, has a simple shape: once mark m is handled, positions up to m hold what the marks put
// there, and the positions after m hold the entries not yet placed, in their order before pinning.
// So mark m takes the first entry of its number from those not yet placed, unless an entry of its
// number is placed already (by an earlier mark of it, or one that stayed) or none carries it; then
// the first entry not yet placed stays at m. The fault numbers are read once for this, and the
// first place of each marked number is noted, so that no mark searches the table.

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "control/control.h"
#include "platform/checked16.h"
#include "services/mode_table.h"
#include "table/scale.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// A cell as the ordering reads it: its number, empty as 0; false for a text. Nearly every cell is
// a double; tested first, it spares the tests of the other kinds.
bool readNumber(const Value& cell, double& number) {
  if (cell.type() == VType::Double || cell.isNumeric()) {
    number = cell.number();
    return true;
  }
  number = 0;
  return cell.isEmpty();
}

// Whether the table has positions 0 .. n - 1 (n > 0) and fields `from` .. `to`: what the reads of
// every entry in the order the cells are stored take for granted.
bool holdsEntries(const Table& t, std::int16_t n, int from, int to) {
  return n > 0 && !t.holdsNothing() && t.lbound(2) <= 0 && t.ubound(2) >= n - 1 && t.lbound(1) <= from &&
         t.ubound(1) >= to;
}

// What the ordering reads of every entry, walking the cells in the order they are stored: a bit per
// block where field `field` is positive (`positive`), and one where its fault number (field 0) is
// marked (`marked`), either or both, in one walk. False, with the bits unfinished, when one of these
// cells is a text; the readers then go cell by cell and report it. The bits of 64 blocks are
// gathered before they are stored: a store per block into the same word waited on the one before.
class BlockBits {
 public:
  // The marks are needed only to read them.
  explicit BlockBits(const MarkIds* ids = nullptr) : ids_(ids) {}

  bool readPositive(const Table& t, int field) { return read<true, false>(t, field); }
  bool readMarked(const Table& t) { return read<false, true>(t, 0); }
  bool readBoth(const Table& t, int field) { return read<true, true>(t, field); }

  const std::vector<std::uint64_t>& positive() const { return positive_; }
  const std::vector<std::uint64_t>& marked() const { return marked_; }

 private:
  template <bool kPositive, bool kMarked>
  bool read(const Table& t, int field) {
    const std::size_t blocks = t.blockCount(), words = (blocks + 63) / 64, stride = t.blockStride();
    if (kPositive) positive_.assign(words, 0);
    if (kMarked) marked_.assign(words, 0);
    if (blocks == 0) return true;
    // Read through pointers and a test taken once: the compiler cannot tell that the stores of the
    // bits leave the table's bounds and the marks' bits as they are.
    const Value* count = &t.stored(0, field);
    const Value* number = &t.stored(0, 0);
    const MarkIds::NumberTest marks = kMarked ? ids_->numberTest() : MarkIds::NumberTest(nullptr);
    std::uint64_t* const positive = positive_.data();
    std::uint64_t* const marked = marked_.data();
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t positives = 0, markedNumbers = 0;
      const std::size_t end = std::min<std::size_t>(64, blocks - w * 64);
      for (std::size_t b = 0; b < end; ++b, count += stride, number += stride) {
        if (kPositive) {
          double x = 0;
          if (!readNumber(*count, x)) return false;
          positives = positives >> 1 | std::uint64_t{x > 0} << 63;
        }
        if (kMarked) {
          double x = 0;
          if (!readNumber(*number, x)) return false;
          markedNumbers = markedNumbers >> 1 | std::uint64_t{marks(x)} << 63;
        }
      }
      // Each block's bit entered at the top and moved down one place per block after it; the bits of
      // a last word of fewer blocks are moved the rest of the way.
      const unsigned unused = static_cast<unsigned>(64 - end);
      if (kPositive) positive[w] = unused == 0 ? positives : positives >> unused;
      if (kMarked) marked[w] = unused == 0 ? markedNumbers : markedNumbers >> unused;
    }
    return true;
  }

  const MarkIds* ids_;
  std::vector<std::uint64_t> positive_, marked_;
};

// The marks, and where their numbers stand among the positions lo.. in the order.
class MarkIndex {
 public:
  explicit MarkIndex(const MarkIds& ids) : ids_(ids) {}

  // Reads the fault number of each of the `count` positions from lo on once and notes where each
  // marked number first stands (its index from lo). A cell that is no number is reported here,
  // once, and matches no mark; so does every entry of a table without fault numbers, which is
  // reported once.
  void read(Procedure& p, const Table& t, int lo, std::size_t count) {
    first_.assign(ids_.count(), -1);
    placed_.assign(ids_.count(), 0);
    idAt_.assign(count, -1);
    if (count == 0 || !p.step([&] { static_cast<void>(t.at(0, lo)); })) return;
    if (readInStorageOrder(t, lo, count)) return;
    for (std::size_t k = 0; k < count; ++k) {
      const Value& cell = t.at(0, lo + static_cast<int>(k));
      double number = cell.isNumeric() ? cell.number() : 0;
      // A text may still read as a number; one that does not is the report.
      if (!cell.isNumeric() && !cell.isEmpty() && !p.step([&] { number = cellNumber(cell); })) continue;
      note(ids_.of(MarkIds::numberOf(number)), k);
    }
  }

  // What read notes of positions 0 .. n - 1, and the number of them whose field `field` is positive
  // (as countPositive counts), both from one walk over the cells: for a table that moves no entry
  // between counting and marking. False, with nothing noted or counted, unless the table has those
  // positions and fields and none of their cells is a text; read and countPositive then go their
  // own ways, and report.
  bool readCounting(const Table& t, int field, std::int16_t n, std::int16_t& positives) {
    if (!holdsEntries(t, n, std::min(0, field), std::max(0, field))) return false;
    const auto count = static_cast<std::size_t>(n);
    first_.assign(ids_.count(), -1);
    placed_.assign(ids_.count(), 0);
    idAt_.assign(count, -1);
    BlockBits bits(&ids_);
    if (!bits.readBoth(t, field)) return false;
    const Table::Order& order = t.entryOrder();
    const auto first = static_cast<std::size_t>(-t.lbound(2));  // position 0
    const std::uint32_t* const blocks = order ? order->data() + first : nullptr;
    const std::uint64_t* const positive = bits.positive().data();
    const std::uint64_t* const marked = bits.marked().data();
    int counted = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t b = blocks ? blocks[k] : k;
      counted += static_cast<int>(positive[b / 64] >> (b % 64) & 1);
      if (marked[b / 64] >> (b % 64) & 1) note(ids_.of(markNumberOf(t.stored(b, 0))), k);
    }
    positives = static_cast<std::int16_t>(counted);
    return true;
  }

  // The index in the order of the first entry of mark m's number, or -1 when none carries it.
  int firstIndex(std::size_t m) const { return first_[static_cast<std::size_t>(ids_.ofTag(m))]; }
  // Mark m's number, unless an entry of it is placed already (by an earlier mark of it, or one that
  // stayed) or none carries it: then -1, else the index of its first entry.
  int toMove(std::size_t m) const {
    const auto id = static_cast<std::size_t>(ids_.ofTag(m));
    return placed_[id] ? -1 : first_[id];
  }
  // The entry at index k of the order is placed: its number, when marked, moves no more.
  void place(std::size_t k) {
    if (const int id = k < idAt_.size() ? idAt_[k] : -1; id >= 0) placed_[static_cast<std::size_t>(id)] = 1;
  }

 private:
  // The same as read when every fault number is a number or empty (nothing to report), the cells
  // read in the order they are stored; false, with nothing noted, when one is a text. Only the
  // blocks of marked numbers are noted, in a bit each: most entries carry no mark.
  bool readInStorageOrder(const Table& t, int lo, std::size_t count) {
    BlockBits bits(&ids_);
    if (!bits.readMarked(t)) return false;
    const std::vector<std::uint64_t>& marked = bits.marked();
    const auto first = static_cast<std::size_t>(lo - t.lbound(2));
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t b = t.blockOfPosition(first + k);
      if (marked[b / 64] >> (b % 64) & 1) note(ids_.of(markNumberOf(t.stored(b, 0))), k);
    }
    return true;
  }
  // The entry at index k carries the number of id `id` (-1: no mark's).
  void note(int id, std::size_t k) {
    if (id < 0) return;
    idAt_[k] = static_cast<std::int16_t>(id);
    if (first_[static_cast<std::size_t>(id)] < 0) first_[static_cast<std::size_t>(id)] = static_cast<int>(k);
  }
  // The fault number of a cell that is no text, as a mark's (MarkIds::numberOf).
  static std::int32_t markNumberOf(const Value& cell) {
    double number = 0;
    readNumber(cell, number);
    return MarkIds::numberOf(number);
  }

  const MarkIds& ids_;
  std::vector<int> first_;    // by id: the index in the order of its first entry, or -1
  std::vector<char> placed_;  // by id: an entry of this number stands at a position already handled
  // By index of the order: the id of the entry's number, or -1 when no mark carries it. Ids are
  // fewer than the 1001 marks Tag holds.
  std::vector<std::int16_t> idAt_;
};

// The marks pinned in turn (see the top of the file) on the `count` positions from lo, `pins` of
// them at most.
class Pinning {
 public:
  Pinning(int lo, std::size_t count, MarkIndex& marks, std::size_t pins)
      : lo_(lo), count_(count), marks_(marks) {
    if (pins == 0) return;
    taken_.assign(count_, 0);
    placed_.reserve(std::min(pins, count_));
  }

  // Mark m (a mark that is not positive, or -1 for one that cannot be read, leaves position m its
  // entry).
  void pin(Procedure& p, int m, int moving) {
    if (m >= lo_ + static_cast<int>(count_)) return;  // a position the table does not have
    if (m < lo_) {
      if (moving >= 0) reportBeforeTheTable(p);
      return;
    }
    place(moving >= 0 ? static_cast<std::size_t>(moving) : firstUnplaced());
  }

  // The positions whose entries stand at lo, lo + 1, ... after pinning; the others follow them
  // as they stood (Table::moveToFront).
  const std::vector<int>& front() const { return placed_; }

 private:
  // Its entry cannot move to a position the table lacks. Out of line: the pins of a thousand marks
  // would otherwise each set up a report they never make.
  [[gnu::noinline, gnu::cold]] static void reportBeforeTheTable(Procedure& p) {
    p.report(Fault::subscript());
  }
  std::size_t firstUnplaced() {
    while (taken_[head_]) ++head_;
    return head_;
  }
  void place(std::size_t k) {
    taken_[k] = 1;
    placed_.push_back(lo_ + static_cast<int>(k));
    marks_.place(k);
  }

  int lo_;
  std::size_t count_;
  MarkIndex& marks_;
  std::vector<char> taken_;  // indexes from lo placed so far
  std::size_t head_ = 0;     // no index before it is still to be placed
  std::vector<int> placed_;  // the positions of the entries placed at lo, lo + 1, ... so far
};

// Adds `rows` to the count as one add after another would: each add beyond 16 bits is reported
// and leaves the count as it stood.
void addRows(Procedure& p, std::int16_t& count, int rows) {
  const int added = std::min(rows, INT16_MAX - count);
  count = static_cast<std::int16_t>(count + added);
  for (int k = added; k < rows; ++k) p.report(Fault::overflow());
}

// The number of entries 0 .. n - 1 whose field f is positive, when the table has them all and each
// such cell reads without a failure; false otherwise, and the procedure's loop then reads (and
// reports) cell by cell.
bool countPositive(const Table& t, int f, std::int16_t n, std::int16_t& count) {
  if (!holdsEntries(t, n, f, f)) return false;
  // Read in the order the cells are stored, then counted by position.
  BlockBits bits;
  if (!bits.readPositive(t, f)) return false;
  const std::vector<std::uint64_t>& positive = bits.positive();
  const auto first = static_cast<std::size_t>(-t.lbound(2));  // position 0
  int positives = 0;                                          // at most n, which is 16-bit
  for (std::size_t e = 0; e < static_cast<std::size_t>(n); ++e) {
    const std::uint32_t b = t.blockOfPosition(first + e);
    positives += static_cast<int>(positive[b / 64] >> (b % 64) & 1);
  }
  count = static_cast<std::int16_t>(positives);
  return true;
}

// Tag holds 1001 places: a mark beyond them cannot be read, and each reading of one is reported.
void reportUnreadableMark(Procedure& p) { p.report(Fault::subscript()); }

}  // namespace

void WerteSortieren(Control& c, const std::int16_t& N) {
  StatusView& v = c.view;
  Procedure p(c.process.errors, "WerteSortieren # ");
  if (v.DataInvalid != 0) return;
  Table& table = v.FaultTable;
  const Table& t = table;

  // The positions the procedure reads and moves: 0..N - 1, as far as the table has them.
  int lo = 0, hi = -1;
  p.step([&] {
    lo = std::max(0, t.lbound(2));
    hi = std::min(N - 1, t.ubound(2));
  });

  // The marks as far as Tag holds them.
  const int readable = std::clamp(static_cast<int>(v.NumberOfTags), 0, v.Tag.upper() + 1);
  const std::vector<std::int16_t> tags(&v.Tag(0), &v.Tag(0) + readable);

  const auto keepScrollInRange = [&] {
    if (p.test([&] { return add16(v.ScrollOffset, 19) > v.EntryCount; }))
      p.step([&] { v.ScrollOffset = sub16(v.EntryCount, 19); });
    if (v.ScrollOffset < 0) v.ScrollOffset = 0;
  };

  // The table the last ordering read, ordered the same way again: its result, without the work.
  KeptOrdering& kept = c.keptOrdering;
  if (t.origin() != 0 && kept.origin == t.origin() && kept.entries == N && kept.modus == v.Modus &&
      kept.sort == v.Sort && kept.withRejectCounter == v.WithRejectCounter &&
      kept.numberOfTags == v.NumberOfTags && kept.first == lo && kept.tags == tags) {
    v.EntryCount = kept.entryCount;
    keepScrollInRange();
    p.step([&] { table.showEntries(kept.blocks); });
    p.step([&] { ScalaAnzeigen(c); });
    return;
  }
  const std::uint64_t origin = t.origin();
  kept.origin = 0;

  const auto count = static_cast<std::size_t>(std::max(0, hi - lo + 1));  // positions lo .. hi

  v.EntryCount = 0;

  if (c.markIds.tags() != tags) c.markIds = MarkIds(tags);
  MarkIndex marks(c.markIds);
  bool marksRead = false;  // with the count

  const Mode* mode = modeOf(v.Modus);
  if (mode && !mode->gathersEntries) {
    // The entries worth showing carry a value in the field that orders them.
    const int field = orderField(*mode, v.Sort, v.WithRejectCounter);
    // With marks, both are read in one walk: nothing moves the entries between them here.
    marksRead = !tags.empty() && marks.readCounting(t, field, N, v.EntryCount);
    if (!marksRead && !countPositive(t, field, N, v.EntryCount)) {
      p.loop(0, N - 1, [&](std::int16_t e) {
        // A cell that is no number is reported and counts as no value.
        if (isPositive(p, t, field, e)) p.step([&] { v.EntryCount = add16(v.EntryCount, 1); });
      });
    }
  } else if (mode) {
    const bool withSecond = showsSecond(*mode, v.WithRejectCounter);
    // Stable gathering in one pass: the entries with values in their order, then the others in
    // theirs; the same result as moving each entry with values to the front in turn, in O(N).
    std::vector<int> order(count), rest;  // entry at position lo + k
    std::iota(order.begin(), order.end(), lo);
    rest.reserve(count);
    std::size_t gathered = 0;
    p.loop(0, N - 1, [&](std::int16_t e) {
      // Both fields are read, as the test of the two values does; a field that fails is reported and
      // counts as no value, so the other one still decides.
      const bool first = isPositive(p, t, mode->countField, e);
      const bool withValue = (withSecond && isPositive(p, t, mode->secondField, e)) || first;
      if (e < lo || e > hi) return;
      if (withValue) {
        order[gathered++] = e;
        p.step([&] { v.EntryCount = add16(v.EntryCount, 1); });
      } else {
        rest.push_back(e);
      }
    });
    std::copy(rest.begin(), rest.end(), order.begin() + static_cast<std::ptrdiff_t>(gathered));
    p.step([&] { table.reorderEntries(lo, order); });
  }

  // Where the marks' numbers stand.
  if (!tags.empty() && !marksRead) marks.read(p, t, lo, count);

  // A marked fault outside the entries with values adds one row.
  const int withValues = v.EntryCount;
  int rows = 0;
  for (std::size_t m = 0; m < tags.size(); ++m) {
    const int first = marks.firstIndex(m);
    rows += first < 0 || lo + first >= withValues;
  }
  addRows(p, v.EntryCount, rows);
  for (int m = readable; m < v.NumberOfTags; ++m) reportUnreadableMark(p);

  keepScrollInRange();

  // The marked entries pinned to the top in the order of marking; a mark that cannot be read
  // leaves its position the entry standing there.
  // Marks beyond the positions the table has pin nothing.
  const int pinnable = std::min(readable, lo + static_cast<int>(count));
  const std::size_t pins =
      static_cast<std::size_t>(std::max(0, pinnable) + std::max(0, v.NumberOfTags - readable));
  Pinning pinning(lo, count, marks, pins);
  for (int m = 0; m < pinnable; ++m) {
    const auto mark = static_cast<std::size_t>(m);
    pinning.pin(p, m, tags[mark] > 0 ? marks.toMove(mark) : -1);
  }
  for (int m = readable; m < v.NumberOfTags; ++m) {
    reportUnreadableMark(p);
    pinning.pin(p, m, -1);
  }
  // Kept only when nothing was reported: a repeat takes the result, and would report nothing.
  if (p.step([&] { table.moveToFront(lo, pinning.front()); }) && p.reports() == 0 && origin != 0) {
    kept = KeptOrdering{origin,         N,    v.Modus,      v.Sort, v.WithRejectCounter,
                        v.NumberOfTags, tags, v.EntryCount, lo,     t.entryOrder()};
  }

  p.step([&] { ScalaAnzeigen(c); });
}

}  // namespace qmv
