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
#include <bit>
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

struct MarkPlace {
  int first = -1;       // index in the order before pinning of the first entry of this number
  bool placed = false;  // an entry of this number stands at a position already handled
};

// The marks' places by fault number, in one flat table with open addressing: a node-based map made
// one allocation per mark, and with a thousand marks that cost more than everything else.
class MarkPlaces {
 public:
  // Empties the table and makes room for `marks` distinct numbers at most half full.
  void reset(std::size_t marks) {
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * marks));
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - std::countr_zero(size);
  }
  void add(std::int16_t number) { slotOf(number).number = number; }
  MarkPlace* find(std::int16_t number) {
    if (slots_.empty()) return nullptr;
    Slot& s = slotOf(number);
    return s.number == number ? &s.place : nullptr;
  }

 private:
  static constexpr std::int32_t kFree = INT32_MIN;  // no 16-bit number
  struct Slot {
    std::int32_t number = kFree;
    MarkPlace place;
  };
  // The slot holding `number`, or the free one where it belongs. Fibonacci hashing spreads runs of
  // consecutive numbers, which marks often are.
  Slot& slotOf(std::int16_t number) {
    std::size_t k = (static_cast<std::uint16_t>(number) * std::uint64_t{0x9E3779B97F4A7C15u}) >> shift_;
    while (slots_[k].number != number && slots_[k].number != kFree) k = (k + 1) & mask_;
    return slots_[k];
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
};

// The marks, and where their numbers stand among the positions lo.. in `order`.
class MarkIndex {
 public:
  explicit MarkIndex(const std::vector<std::int16_t>& tags) {
    if (tags.empty()) return;
    marked_.assign(65536 / 64, 0);
    places_.reset(tags.size());
    for (const std::int16_t tag : tags) {
      places_.add(tag);
      const unsigned bit = static_cast<unsigned>(tag - INT16_MIN);
      marked_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }

  // Reads the fault number of each of the `count` positions from lo on once and notes where each
  // marked number first stands (its index from lo). A cell that is no number is reported here,
  // once, and matches no mark; so does every entry of a table without fault numbers, which is
  // reported once.
  void read(Procedure& p, const Table& t, int lo, std::size_t count) {
    numbers_.assign(count, kNoMark);
    if (count == 0 || !p.step([&] { static_cast<void>(t.at(0, lo)); })) return;
    if (readInStorageOrder(t, lo, count)) return;
    for (std::size_t k = 0; k < count; ++k) {
      const Value& cell = t.at(0, lo + static_cast<int>(k));
      double number = cell.isNumeric() ? cell.number() : 0;
      // A text may still read as a number; one that does not is the report.
      if (!cell.isNumeric() && !cell.isEmpty() && !p.step([&] { number = cellNumber(cell); })) continue;
      numbers_[k] = markable(number);
      if (MarkPlace* place = markOf(k); place && place->first < 0) place->first = static_cast<int>(k);
    }
  }

  MarkPlace* find(std::int16_t tag) { return places_.find(tag); }
  // The index in the order of the first entry of number `tag`, or -1 when none carries it.
  int firstIndex(std::int16_t tag) {
    const MarkPlace* place = find(tag);
    return place ? place->first : -1;
  }
  // The mark of the number at index k of the order, or null when no mark carries it.
  MarkPlace* markOf(std::size_t k) {
    const std::int32_t number = numbers_[k];
    // Most fault numbers carry no mark: the bit set answers those without a look-up.
    if (!isMarked(number)) return nullptr;
    return places_.find(static_cast<std::int16_t>(number));
  }

 private:
  // The same as read when every fault number is a number or empty (nothing to report), the cells
  // read in the order they are stored; false, with nothing noted, when one is a text. Only the
  // blocks of marked numbers are noted, in a bit each: most entries carry no mark.
  bool readInStorageOrder(const Table& t, int lo, std::size_t count) {
    const auto numberOf = [&](std::size_t block) {
      const Value& cell = t.stored(block, 0);
      return markable(cell.isNumeric() ? cell.number() : 0);
    };
    const std::size_t blocks = t.blockCount();
    markedBlocks_.assign((blocks + 63) / 64, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
      const Value& cell = t.stored(b, 0);
      if (!cell.isNumeric() && !cell.isEmpty()) return false;
      markedBlocks_[b / 64] |= std::uint64_t{isMarked(numberOf(b))} << (b % 64);
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t b = t.blockAt(lo + static_cast<int>(k));
      if (!(markedBlocks_[b / 64] >> (b % 64) & 1)) continue;
      numbers_[k] = numberOf(b);
      if (MarkPlace* place = markOf(k); place && place->first < 0) place->first = static_cast<int>(k);
    }
    return true;
  }
  bool isMarked(std::int32_t number) const {
    const auto bit = static_cast<unsigned>(number - INT16_MIN);
    return number != kNoMark && (marked_[bit / 64] >> (bit % 64) & 1);
  }

  static constexpr std::int32_t kNoMark = INT32_MIN;  // a number no 16-bit mark can equal
  static std::int32_t markable(double number) {
    // Compared with its integer part by conversion: std::trunc is a library call on plain x86-64.
    if (!(number >= INT16_MIN && number <= INT16_MAX) || number != static_cast<int>(number)) return kNoMark;
    return static_cast<int>(number);
  }

  std::vector<std::int32_t> numbers_;        // by index of the order: the number, or kNoMark
  std::vector<std::uint64_t> markedBlocks_;  // one bit per block of the cells: a marked number
  MarkPlaces places_;
  std::vector<std::uint64_t> marked_;  // one bit per 16-bit number: whether places_ holds it
};

// The marks pinned in turn (see the top of the file) on the `count` positions from lo.
class Pinning {
 public:
  Pinning(int lo, std::size_t count, MarkIndex& marks) : lo_(lo), count_(count), marks_(marks) {}

  // Mark m with number `tag`; a mark that is not positive leaves position m its entry.
  void pin(Procedure& p, int m, std::int16_t tag) {
    if (m >= lo_ + static_cast<int>(count_)) return;  // a position the table does not have
    const MarkPlace* place = tag > 0 ? marks_.find(tag) : nullptr;
    const bool moves = place && !place->placed && place->first >= 0;
    if (m < lo_) {
      if (moves) p.report(Fault::subscript());  // its entry cannot move to a position the table lacks
      return;
    }
    if (taken_.empty()) taken_.assign(count_, 0);
    while (taken_[head_]) ++head_;
    const std::size_t chosen = moves ? static_cast<std::size_t>(place->first) : head_;
    taken_[chosen] = 1;
    placed_.push_back(lo_ + static_cast<int>(chosen));
    if (MarkPlace* placedMark = marks_.markOf(chosen)) placedMark->placed = true;
  }

  // The positions whose entries stand at lo, lo + 1, ... after pinning; the others follow them
  // as they stood (Table::moveToFront).
  const std::vector<int>& front() const { return placed_; }

 private:
  int lo_;
  std::size_t count_;
  MarkIndex& marks_;
  std::vector<char> taken_;  // indexes from lo placed so far; empty until the first is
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
  if (n <= 0) return false;
  if (t.holdsNothing() || t.lbound(2) > 0 || t.ubound(2) < n - 1 || f < t.lbound(1) || f > t.ubound(1))
    return false;
  // Read in the order the cells are stored, then counted by position.
  std::vector<char> positiveBlock(t.blockCount());
  for (std::size_t b = 0; b < positiveBlock.size(); ++b) {
    const Value& cell = t.stored(b, f);
    if (!cell.isNumeric() && !cell.isEmpty()) return false;
    positiveBlock[b] = cell.isNumeric() && cell.number() > 0;
  }
  std::int16_t positives = 0;
  for (int e = 0; e < n; ++e) positives += positiveBlock[t.blockAt(e)];  // at most n, which is 16-bit
  count = positives;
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

  const Mode* mode = modeOf(v.Modus);
  if (mode && !mode->gathersEntries) {
    // The entries worth showing carry a value in the field that orders them.
    const int field = orderField(*mode, v.Sort, v.WithRejectCounter);
    if (!countPositive(t, field, N, v.EntryCount)) {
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
  MarkIndex marks(tags);
  if (!tags.empty()) marks.read(p, t, lo, count);

  // A marked fault outside the entries with values adds one row.
  const int withValues = v.EntryCount;
  int rows = 0;
  for (const std::int16_t tag : tags) {
    const int first = marks.firstIndex(tag);
    rows += first < 0 || lo + first >= withValues;
  }
  addRows(p, v.EntryCount, rows);
  for (int m = readable; m < v.NumberOfTags; ++m) reportUnreadableMark(p);

  keepScrollInRange();

  // The marked entries pinned to the top in the order of marking; a mark that cannot be read
  // leaves its position the entry standing there.
  Pinning pinning(lo, count, marks);
  for (int m = 0; m < readable; ++m) pinning.pin(p, m, tags[static_cast<std::size_t>(m)]);
  for (int m = readable; m < v.NumberOfTags; ++m) {
    reportUnreadableMark(p);
    pinning.pin(p, m, 0);
  }
  // Kept only when nothing was reported: a repeat takes the result, and would report nothing.
  if (p.step([&] { table.moveToFront(lo, pinning.front()); }) && p.reports() == 0 && origin != 0) {
    kept = KeptOrdering{origin,         N,    v.Modus,      v.Sort, v.WithRejectCounter,
                        v.NumberOfTags, tags, v.EntryCount, lo,     t.entryOrder()};
  }

  p.step([&] { ScalaAnzeigen(c); });
}

}  // namespace qmv
