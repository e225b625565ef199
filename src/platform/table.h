#pragma once
// Table: the two-dimensional table of Values that the data library delivers, with lower and upper
// bounds per index, or "holds nothing" (distinct from a table whose elements are empty). A plain
// value: a copy reads and writes as a copy of every cell. Elements of one entry (second index) lie
// together in a block; the table keeps which block stands at each position, so that moving entries
// moves 4-byte indexes. The cells and that order may both be shared with copies and with the
// library until one of them writes a cell or moves an entry (which then copies what it changes).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/value.h"

namespace qmv {

class Table {
 public:
  using Cells = std::vector<Value>;
  // The block of each position, from the first; null: block k at position k.
  using Order = std::shared_ptr<const std::vector<std::uint32_t>>;

  Table() = default;  // holds nothing
  Table(int lower1, int upper1, int lower2, int upper2);
  // The same bounds, taking over `cells` entry by entry (all fields of the first entry, then the
  // next); a count that does not fit the bounds is an invalid call.
  Table(int lower1, int upper1, int lower2, int upper2, Cells cells);
  // The same bounds over cells shared with their maker, who changes them no more while another
  // holds them: position lower2 + k shows block (*entries)[k] of `cells` (block k when `entries` is
  // null), the order shared as well. A count that does not fit the bounds is an invalid call.
  // `origin`, when not 0, is the maker's name for exactly these cells in this order (see origin()).
  // An order made by checkedOrder is taken as its maker vouched for it; any other is checked block
  // by block.
  static Table sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<Cells> cells,
                       Order entries, std::uint64_t origin = 0);

  // An order whose maker saw to it, when it made it, that it names no block at or beyond `bound`:
  // handed over (sharing, showEntries), it is checked against the cells at once rather than block
  // by block. The tables make their orders so when they move entries; the maker may fill the
  // vector until it hands the order over, and keeps the promise.
  static std::shared_ptr<std::vector<std::uint32_t>> checkedOrder(std::vector<std::uint32_t> blocks,
                                                                  std::size_t bound);

  // The maker's name for what the table holds, while it holds that: 0 once a cell may have been
  // written, entries were moved, or for a table made otherwise. Two tables of one origin hold the
  // same, so a reader may keep what it made of one for the other.
  std::uint64_t origin() const { return origin_; }

  bool holdsNothing() const { return !holds_; }
  // Holds nothing from here on.
  void clear();
  // The cells, entry by entry as they stand; the table then holds nothing.
  Cells takeCells();
  // Bounds of index 1 or 2; a table that holds nothing fails with a type mismatch.
  int lbound(int dimension) const;
  int ubound(int dimension) const;

  // Element (i, j); outside the bounds (or holding nothing) is a subscript fault. Inline: the
  // ordering and the display read many cells on each update. Writing access makes the cells the
  // table's own first.
  Value& at(int i, int j) {
    const std::size_t k = offset(i, j);
    origin_ = 0;
    if (cells_.use_count() > 1) own();
    return (*cells_)[k];
  }
  const Value& at(int i, int j) const { return (*cells_)[offset(i, j)]; }
  // Element (i, j) as at(i, j) reads it, or null where at fails: for a reader that tells a lacking
  // cell without a fault.
  const Value* find(int i, int j) const { return within(i, j) ? &(*cells_)[index(i, j)] : nullptr; }

  // The cells as they are stored, for a reader that visits every entry and need not know in which
  // position each stands: walking the cells in storage order rather than jumping through them by
  // position keeps a large table's reads in the cache. Blocks 0 .. blockCount() - 1; the block of
  // position j (within the bounds, else a subscript fault), and field i of a block (unchecked: i
  // within the bounds, block below blockCount()).
  std::size_t blockCount() const { return holds_ && width() != 0 ? cells_->size() / width() : 0; }
  std::uint32_t blockAt(int j) const {
    if (!holds_ || j < lower2_ || j > upper2_) throwSubscript();
    return blockOfPosition(static_cast<std::size_t>(j - lower2_));
  }
  // The block of position lower2 + k, unchecked (k below the entry count): for a reader that walks
  // every position.
  std::uint32_t blockOfPosition(std::size_t k) const {
    return entries_ ? (*entries_)[k] : static_cast<std::uint32_t>(k);
  }
  // The block of every position (blockAt), shared rather than spelt out; null while each position
  // shows its own block.
  const Order& entryOrder() const { return entries_; }
  // The same field of the next block lies this many values on.
  std::size_t blockStride() const { return width(); }
  const Value& stored(std::size_t block, int i) const {
    return (*cells_)[block * width() + static_cast<std::size_t>(i - lower1_)];
  }

  // Position first + k receives the entry that stood at position order[k]; the others stay. The
  // order must name each of the positions first .. first + size - 1 once (else an invalid call, and
  // nothing changes).
  void reorderEntries(int first, const std::vector<int>& order);
  // Position first + k receives the entry that stood at position front[k], and the entries of the
  // other positions from first on follow in their order: moving a few entries to the top, such as
  // the marked ones, in one pass. The positions must be distinct and within first .. the last (else
  // an invalid call, and nothing changes).
  void moveToFront(int first, const std::vector<int>& front);
  // Position lower2 + k shows block (*blocks)[k] from here on (block k when null): the order a
  // reader kept of this table (entryOrder), set again at once. A count that does not fit the bounds
  // or a block beyond the cells is an invalid call, and nothing changes. An order a table made
  // (entryOrder after a move) is checked against the cells at once, any other block by block.
  void showEntries(Order blocks);

 private:
  bool within(int i, int j) const {
    return holds_ && i >= lower1_ && i <= upper1_ && j >= lower2_ && j <= upper2_;
  }
  // The place of element (i, j), unchecked.
  std::size_t index(int i, int j) const {
    const std::size_t block = blockOfPosition(static_cast<std::size_t>(j - lower2_));
    return block * width() + static_cast<std::size_t>(i - lower1_);
  }
  std::size_t offset(int i, int j) const {
    if (!within(i, j)) throwSubscript();
    return index(i, j);
  }
  [[noreturn]] static void throwSubscript();
  std::size_t width() const { return static_cast<std::size_t>(upper1_ - lower1_ + 1); }
  std::size_t entryCount() const { return static_cast<std::size_t>(upper2_ - lower2_ + 1); }
  Table(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<Cells> cells, Order entries,
        std::uint64_t origin = 0);
  // Cells no one else holds.
  void own();
  // The block of each position, spelt out in a vector of the caller's.
  std::vector<std::uint32_t> entriesSpeltOut() const;
  // `blocks` as the order of a table whose entries it moved: it names blocks of this one only.
  Order movedOrder(std::vector<std::uint32_t> blocks) const;

  bool holds_ = false;
  int lower1_ = 0, upper1_ = -1, lower2_ = 0, upper2_ = -1;
  std::shared_ptr<Cells> cells_;
  Order entries_;  // block of each position; null: block k at position k
  std::uint64_t origin_ = 0;
};

}  // namespace qmv
