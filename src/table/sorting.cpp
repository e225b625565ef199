#include "table/sorting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "control/control.h"
#include "platform/checked16.h"
#include "services/mode_table.h"
#include "table/scale.h"
#include "table/table_values.h"

namespace qmv {

namespace {

struct MarkPlace {
  int first = -1;       // position in the order before pinning
  bool placed = false;  // an entry of this number stands below the mark being pinned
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
  void clear() { slots_.clear(); }
  void add(std::int16_t number) {
    Slot& s = slotOf(number);
    s.number = number;
  }
  MarkPlace* find(std::int16_t number) {
    if (slots_.empty()) return nullptr;
    Slot& s = slotOf(number);
    return s.number == number ? &s.place : nullptr;
  }
  const MarkPlace* find(std::int16_t number) const { return const_cast<MarkPlaces*>(this)->find(number); }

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

// The entries at positions lo..hi as the procedure orders them. Every move is first made on this
// list of entry indexes, and the table is rearranged once at the end: pinning a mark far down a
// table of 32000 entries then shifts small integers instead of whole entries. Reads go through a
// const view, so that the cells the table shares with the library are not copied just to be read.
class Positions {
 public:
  Positions(Table& t, int lo, int hi) : t_(t), read_(t), lo_(lo) {
    if (hi >= lo) order_.resize(static_cast<std::size_t>(hi - lo + 1));
    for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = lo + static_cast<int>(k);
  }
  int lo() const { return lo_; }
  int hi() const { return lo_ + static_cast<int>(order_.size()) - 1; }
  std::vector<int>& order() { return order_; }

  // Field f of the entry at position e; outside the table a subscript fault, as the table gives.
  const Value& at(int f, int e) const {
    if (e < lo() || e > hi()) return read_.at(f, e);
    return read_.at(f, order_[static_cast<std::size_t>(e - lo_)]);
  }
  // Moves the entry at position `from` to position `to` (from > to); the ones between shift on.
  void move(int from, int to) {
    if (from < lo() || from > hi() || to < lo() || to > hi()) throw Fault::subscript();
    const auto first = order_.begin() + (to - lo_), src = order_.begin() + (from - lo_);
    std::rotate(first, src, src + 1);
    if (!numbers_.empty()) {
      const auto nFirst = numbers_.begin() + (to - lo_), nSrc = numbers_.begin() + (from - lo_);
      std::rotate(nFirst, nSrc, nSrc + 1);
    }
  }

  // Reads every fault number once, so the searches for the marks compare plain numbers. A cell
  // that is no number keeps NaN and is read again (and reported) by each comparison.
  void readNumbers() {
    numbers_.clear();
    if (order_.empty()) return;
    std::vector<double> all = read_.fieldNumbers(0);  // position e is all[e - lbound(2)]
    const int first = read_.lbound(2);
    // Nothing moved yet and the positions start the table (modes 1 and 2): taken as they come.
    if (first == lo_ && all.size() == order_.size() && unmoved()) {
      numbers_ = std::move(all);
      return;
    }
    numbers_.resize(order_.size());
    for (std::size_t k = 0; k < order_.size(); ++k)
      numbers_[k] = all[static_cast<std::size_t>(order_[k] - first)];
  }
  bool unmoved() const {
    for (std::size_t k = 0; k < order_.size(); ++k)
      if (order_[k] != lo_ + static_cast<int>(k)) return false;
    return true;
  }
  // The fault number at position e, or NaN when it must be read from the table.
  double number(int e) const {
    if (e < lo() || e > hi() || numbers_.empty()) return std::numeric_limits<double>::quiet_NaN();
    return numbers_[static_cast<std::size_t>(e - lo_)];
  }

  // With many marks on a large table the searches dominate: when every fault number of positions
  // 0..hi was read, notes where each marked number first stands, so that a mark is found at once.
  // Not built when a search could meet a cell that must be reported, which only the search does.
  void indexMarks(const std::vector<std::int16_t>& tags) {
    if (lo_ != 0 || numbers_.empty()) return;
    marked_.assign(kFaultNumbers / 64, 0);
    marks_.reset(tags.size());
    for (std::int16_t tag : tags) {
      marks_.add(tag);
      const unsigned bit = static_cast<unsigned>(tag - INT16_MIN);
      marked_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    for (std::size_t k = 0; k < numbers_.size(); ++k) {
      if (std::isnan(numbers_[k])) {  // a cell that must be read and reported: no index
        marks_.clear();
        return;
      }
      if (MarkPlace* place = markAt(numbers_[k]); place && place->first < 0)
        place->first = static_cast<int>(k);
    }
    taken_.assign(order_.size(), 0);
    indexed_ = true;
  }
  bool indexed() const { return indexed_; }
  // The first position of 0..to whose fault number is `tag`: -1 when none, -2 when not indexed.
  int indexedFind(std::int16_t tag, int to) const {
    const MarkPlace* place = indexed_ && !pinning_ && to <= hi() ? marks_.find(tag) : nullptr;
    if (!place) return -2;
    return place->first <= to ? place->first : -1;
  }

  // Pinning on the index (the result of searching and moving each mark in turn). Once mark m is
  // handled, the positions below m + 1 stay as they are, and the positions from m on always hold the
  // entries not yet placed, in their order. So mark m takes its entry from those, unless an entry
  // of its number is placed already (an earlier mark of it, or one that stayed) or none carries it;
  // then the first entry not yet placed stays at m. True when the index is in use.
  bool pinIndexed(int m, std::int16_t tag) {
    if (!indexed_) return false;
    pinning_ = true;
    if (m > hi()) return true;
    while (taken_[head_]) ++head_;
    std::size_t chosen = head_;
    if (tag > 0) {
      const MarkPlace* place = marks_.find(tag);
      if (place && !place->placed && place->first >= 0) chosen = static_cast<std::size_t>(place->first);
    }
    taken_[chosen] = 1;
    placed_.push_back(order_[chosen]);
    if (MarkPlace* place = markAt(numbers_[chosen])) place->placed = true;
    return true;
  }

  // pinIndexed for every mark in turn.
  void pinAllIndexed(const std::vector<std::int16_t>& tags) {
    const std::size_t placeable = std::min(tags.size(), order_.size());
    for (std::size_t m = 0; m < placeable; ++m) pinIndexed(static_cast<int>(m), tags[m]);
  }

  // Rearranges the table as the list says.
  void apply() {
    if (pinning_) {
      for (std::size_t k = head_; k < order_.size(); ++k)
        if (!taken_[k]) placed_.push_back(order_[k]);
      order_.swap(placed_);
    }
    t_.reorderEntries(lo_, order_);
  }

 private:
  MarkPlace* markAt(double number) {
    // Compared with its integer part by conversion: std::trunc is a library call on plain x86-64.
    if (!(number >= INT16_MIN && number <= INT16_MAX) || number != static_cast<int>(number)) return nullptr;
    // Most fault numbers carry no mark: the bit set answers those without a look-up.
    const unsigned bit = static_cast<unsigned>(static_cast<int>(number) - INT16_MIN);
    if (!(marked_[bit / 64] >> (bit % 64) & 1)) return nullptr;
    return marks_.find(static_cast<std::int16_t>(number));
  }

  Table& t_;
  const Table& read_;
  int lo_;
  std::vector<int> order_;
  std::vector<double> numbers_;
  static constexpr unsigned kFaultNumbers = 65536;  // every 16-bit number
  MarkPlaces marks_;
  std::vector<std::uint64_t> marked_;  // one bit per 16-bit number: whether marks_ holds it
  bool indexed_ = false, pinning_ = false;
  std::vector<char> taken_;  // positions of the order before pinning that are placed
  std::size_t head_ = 0;     // no position before it is still to be placed
  std::vector<int> placed_;  // the entries of positions 0, 1, ... as pinned so far
};

// findEntry without the index: position by position.
int searchEntry(Procedure& p, const Positions& pos, std::int16_t number, int to) {
  for (int j = 0; j <= to; ++j) {
    const double known = pos.number(j);
    if (known == number) return j;
    if (!std::isnan(known)) continue;
    bool equal = false;
    p.step([&] { equal = cellNumber(pos.at(0, j)) == number; });
    if (equal) return j;
  }
  return -1;
}

// The first position of 0..to whose fault number (field 0) equals `number`, or -1. A cell that
// cannot be compared is reported and does not match. Inline, since each of a thousand marks asks
// twice and the index mostly answers.
inline int findEntry(Procedure& p, const Positions& pos, std::int16_t number, int to) {
  if (const int indexed = pos.indexedFind(number, to); indexed != -2) return indexed;
  return searchEntry(p, pos, number, to);
}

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
  const std::vector<double> values = t.fieldNumbers(f);  // position e is values[e - lbound(2)]
  const auto first = static_cast<std::size_t>(-t.lbound(2)), end = first + static_cast<std::size_t>(n);
  std::int16_t positives = 0;
  for (std::size_t k = first; k < end; ++k) {
    if (std::isnan(values[k])) return false;
    positives += values[k] > 0;  // at most n, which is 16-bit
  }
  count = positives;
  return true;
}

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
  Positions pos(table, lo, hi);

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
    std::vector<int>& order = pos.order();
    std::vector<int> rest;
    rest.reserve(order.size());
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
  }

  // The marks as far as they can be read; the loops below read (and report) them as before.
  std::vector<std::int16_t> tags;
  if (v.NumberOfTags > 0) {
    p.step([&] { pos.readNumbers(); });
    const int readable = std::min(static_cast<int>(v.NumberOfTags), v.Tag.upper() + 1);
    tags.assign(&v.Tag(0), &v.Tag(0) + readable);
    if (hi == N - 1) p.step([&] { pos.indexMarks(tags); });
  }
  // On the index with every mark read, nothing in the mark loops can fail but the count: they run
  // without a step per mark, which with a thousand marks cost more than reading the sheet.
  const bool allMarksOnTheIndex = pos.indexed() && tags.size() == static_cast<std::size_t>(v.NumberOfTags);

  // A marked fault outside the entries with values adds one row.
  const std::int16_t withValues = v.EntryCount;
  if (allMarksOnTheIndex) {
    int rows = 0;
    for (std::int16_t tag : tags) rows += pos.indexedFind(tag, withValues - 1) < 0;
    addRows(p, v.EntryCount, rows);
  } else {
    p.loop(0, v.NumberOfTags - 1, [&](std::int16_t m) {
      std::int16_t tag = 0;
      if (!p.step([&] { tag = v.Tag(m); })) return;
      if (findEntry(p, pos, tag, withValues - 1) < 0) p.step([&] { v.EntryCount = add16(v.EntryCount, 1); });
    });
  }

  if (p.test([&] { return add16(v.ScrollOffset, 19) > v.EntryCount; }))
    p.step([&] { v.ScrollOffset = sub16(v.EntryCount, 19); });
  if (v.ScrollOffset < 0) v.ScrollOffset = 0;

  // Pin the marked entries to the top in the order of marking. An entry found above position m is
  // already pinned by an earlier mark of the same number: it stays, and so does position m's.
  if (allMarksOnTheIndex) {
    pos.pinAllIndexed(tags);
  } else {
    p.loop(0, v.NumberOfTags - 1, [&](std::int16_t m) {
      std::int16_t tag = 0;
      const bool read = p.step([&] { tag = v.Tag(m); });
      if (pos.pinIndexed(m, read ? tag : 0) || !read || tag <= 0) return;
      const int j = findEntry(p, pos, tag, N - 1);
      if (j > m) p.step([&] { pos.move(j, m); });
    });
  }
  p.step([&] { pos.apply(); });

  p.step([&] { ScalaAnzeigen(c); });
}

}  // namespace qmv
