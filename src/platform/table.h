#pragma once
// Table: the two-dimensional table of Values that the data library delivers, with lower and upper
// bounds per index, or "holds nothing" (distinct from a table whose elements are empty).
// Elements of one entry (second index) lie together, so moving an entry moves one block.
//
// Copies share their cells until one of them writes: the library hands out the values it keeps for
// the next request without copying them, and dropping a table is cheap. Only the non-const at() and
// moveEntry write, and they first take a copy of their own when it is shared. reorderEntries
// rearranges a list of entry places instead of the cells, so pinning a few marks in a large shared
// table copies no cells at all.
//
// Shared cells may also be read only when first asked for (Unread): the library converts a large
// range's texts as the control reads them, and most of a fault table is never shown. A cell read
// once is kept for every table sharing it. Reading thus writes the shared buffer: tables that share
// cells are used on one thread, the panel's.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/value.h"

namespace qmv {

class Table {
 public:
  using Cells = std::vector<Value>;
  // For each position of the second index from its lower bound, the stored entry standing there.
  using Places = std::vector<std::uint32_t>;

  class Unread;
  // Where cells still to be read come from: read(k) gives cell k of the shared buffer; readEvery
  // fills in cells first, first + step, ... that `unread` names (and clears them there), in one go;
  // numbersEvery gives the numbers (see fieldNumbers) of those cells as read() would give them,
  // out[j] for cell first + j * step, and reads none into the buffer: finding the marks needs every
  // fault number, the screen only 19 rows of values.
  class CellSource {
   public:
    virtual ~CellSource() = default;
    virtual Value read(std::size_t cell) const = 0;
    virtual void readEvery(std::size_t first, std::size_t step, Cells& cells, Unread& unread) const;
    virtual void numbersEvery(std::size_t first, std::size_t step, const Unread& unread, double* out) const;
  };
  // The cells of a shared buffer not read yet, one bit each (all of them at first), and their
  // source. Shared by every table over the buffer: each cell is read at most once.
  class Unread {
   public:
    Unread(std::size_t cells, std::shared_ptr<const CellSource> source);
    bool has(std::size_t k) const { return bits_[k / 64] >> (k % 64) & 1; }
    void clear(std::size_t k) { bits_[k / 64] &= ~(std::uint64_t{1} << (k % 64)); }
    std::size_t cells() const { return cells_; }
    const CellSource& source() const { return *source_; }

   private:
    std::size_t cells_;
    std::vector<std::uint64_t> bits_;
    std::shared_ptr<const CellSource> source_;
  };

  Table() = default;  // holds nothing
  Table(int lower1, int upper1, int lower2, int upper2);
  // The same bounds, taking over `cells` entry by entry (all fields of the first entry, then the
  // next); a count that does not fit the bounds is an invalid call.
  Table(int lower1, int upper1, int lower2, int upper2, Cells cells);
  // The same, sharing `cells` with whoever else holds them; nobody may change them while shared.
  static Table sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<const Cells> cells);
  // The same with the stored entries in the positions `places` gives, which must name each stored
  // entry once (else an invalid call): one set of cells can be handed out in several orders.
  static Table sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<const Cells> cells,
                       std::shared_ptr<const Places> places);
  // Either, with the cells `unread` names still to be read from its source (null: none). Places
  // may be null for the stored order.
  static Table sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<const Cells> cells,
                       std::shared_ptr<const Places> places, std::shared_ptr<Unread> unread);

  bool holdsNothing() const { return !holds_; }
  void clear();
  // Bounds of index 1 or 2; a table that holds nothing fails with a type mismatch.
  int lbound(int dimension) const;
  int ubound(int dimension) const;

  // Element (i, j); outside the bounds (or holding nothing) is a subscript fault.
  Value& at(int i, int j);
  // Inline: the ordering reads every entry of a large table on each update.
  const Value& at(int i, int j) const {
    const std::size_t k = offset(i, j);  // first: a table without cells refuses every index
    if (unread_ && unread_->has(k)) return readCell(k);
    return (*cells_)[k];
  }

  // Field i of every entry as a number, in position order: a numeric cell's number, an empty one as
  // 0, NaN for any other (a text). The cells are read as they are stored, which on a reordered
  // table of thousands of entries is much cheaper than at() entry by entry. Outside the bounds (or
  // holding nothing) it is a subscript fault.
  std::vector<double> fieldNumbers(int i) const;
  // How fieldNumbers reads one cell.
  static double numberOf(const Value& cell) {
    return cell.isNumeric() ? cell.number() : cell.isEmpty() ? 0.0 : std::numeric_limits<double>::quiet_NaN();
  }

  // Moves entry `from` to position `to`, all fields together; the entries between shift one place
  // towards the end (from > to) or towards the start (from < to), so every entry stays exactly once.
  // Either index outside the bounds is a subscript fault and nothing moves.
  void moveEntry(int from, int to);

  // Position first + k receives the entry that stood at position order[k]; the others stay. The
  // order must name each of the positions first .. first + size - 1 once (else an invalid call, and
  // nothing changes). Builds the new arrangement in one pass instead of moving entries one by one.
  void reorderEntries(int first, const std::vector<int>& order);

 private:
  // The cell's place in cells_; a subscript fault outside the bounds, and for every index of a table
  // without cells.
  std::size_t offset(int i, int j) const {
    if (!holds_ || i < lower1_ || i > upper1_ || j < lower2_ || j > upper2_) throwSubscript();
    return storedEntry(j) * width() + static_cast<std::size_t>(i - lower1_);
  }
  std::size_t storedEntry(int j) const {
    const auto position = static_cast<std::size_t>(j - lower2_);
    return places_ ? (*places_)[position] : position;
  }
  [[noreturn]] static void throwSubscript();
  const Value& readCell(std::size_t k) const;
  std::size_t entries() const { return static_cast<std::size_t>(std::max(0, upper2_ - lower2_ + 1)); }
  void readAll();
  std::size_t width() const { return static_cast<std::size_t>(upper1_ - lower1_ + 1); }
  Cells& writable();
  bool holds_ = false;
  int lower1_ = 0, upper1_ = -1, lower2_ = 0, upper2_ = -1;
  std::shared_ptr<const Cells> cells_;  // null for no cells
  // The cells were made by a table (not handed in) and may be written in place while no one else
  // holds them.
  bool own_ = false;
  // Where the entry at each position is stored, once entries were reordered; null while every
  // entry stands where it is stored. Shared by copies like the cells.
  std::shared_ptr<const Places> places_;
  // Cells of the shared buffer still to be read; null when every cell holds its value.
  std::shared_ptr<Unread> unread_;
};

}  // namespace qmv
