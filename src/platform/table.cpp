#include "platform/table.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <numeric>
#include <utility>

#include "platform/fault.h"

namespace qmv {

namespace {

std::size_t cellCount(int lower1, int upper1, int lower2, int upper2) {
  const long long n1 = std::max(0, upper1 - lower1 + 1), n2 = std::max(0, upper2 - lower2 + 1);
  return static_cast<std::size_t>(n1 * n2);
}

Fault invalidCall() { return Fault(err::kInvalidCall, "Invalid procedure call or argument"); }

// What an order made by Table::checkedOrder carries in its control block: the bound its maker
// vouched for.
struct CheckedOrderDeleter {
  std::size_t bound;
  void operator()(const std::vector<std::uint32_t>* order) const { delete order; }
};

// Whether `order` has `positions` blocks, each below `blocks`: at once for an order whose maker
// vouched for a bound within them, else one test for all of them, without a branch per block.
bool orderFits(const Table::Order& order, std::size_t positions, std::size_t blocks) {
  if (order->size() != positions) return false;
  if (const auto* checked = std::get_deleter<CheckedOrderDeleter>(order); checked && checked->bound <= blocks)
    return true;
  std::uint32_t beyond = 0;
  for (const std::uint32_t b : *order) beyond |= b >= blocks;
  return beyond == 0;
}

}  // namespace

Table::Table(int lower1, int upper1, int lower2, int upper2)
    : Table(lower1, upper1, lower2, upper2, Cells(cellCount(lower1, upper1, lower2, upper2))) {}

Table::Table(int lower1, int upper1, int lower2, int upper2, Cells cells)
    : Table(lower1, upper1, lower2, upper2, std::make_shared<Cells>(std::move(cells)), {}) {}

std::shared_ptr<std::vector<std::uint32_t>> Table::checkedOrder(std::vector<std::uint32_t> blocks,
                                                                std::size_t bound) {
  return std::shared_ptr<std::vector<std::uint32_t>>(new std::vector<std::uint32_t>(std::move(blocks)),
                                                     CheckedOrderDeleter{bound});
}

Table Table::sharing(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<Cells> cells,
                     Order entries, std::uint64_t origin) {
  return Table(lower1, upper1, lower2, upper2, std::move(cells), std::move(entries), origin);
}

Table::Table(int lower1, int upper1, int lower2, int upper2, std::shared_ptr<Cells> cells, Order entries,
             std::uint64_t origin)
    : holds_(true),
      lower1_(lower1),
      upper1_(upper1),
      lower2_(lower2),
      upper2_(upper2),
      cells_(std::move(cells)),
      entries_(std::move(entries)),
      origin_(origin) {
  const std::size_t count = cellCount(lower1, upper1, lower2, upper2);
  const std::size_t entriesCount = static_cast<std::size_t>(std::max(0, upper2 - lower2 + 1));
  bool fits = cells_ != nullptr;
  if (fits && !entries_) {
    fits = cells_->size() == count;
  } else if (fits) {
    // Every block named lies within the cells.
    fits = orderFits(entries_, entriesCount, count == 0 ? 0 : cells_->size() / (count / entriesCount));
  }
  if (!fits) throw invalidCall();
}

void Table::clear() {
  holds_ = false;
  lower1_ = lower2_ = 0;
  upper1_ = upper2_ = -1;
  cells_.reset();
  entries_.reset();
  origin_ = 0;
}

Table::Cells Table::takeCells() {
  Cells taken;
  if (holds_ && !entries_ && cells_.use_count() == 1) {
    taken = std::move(*cells_);
  } else if (holds_) {
    taken.reserve(cellCount(lower1_, upper1_, lower2_, upper2_));
    for (int j = lower2_; j <= upper2_; ++j)
      for (int i = lower1_; i <= upper1_; ++i) taken.push_back(std::as_const(*this).at(i, j));
  }
  clear();
  return taken;
}

int Table::lbound(int dimension) const {
  if (!holds_) throw Fault::typeMismatch();
  if (dimension == 1) return lower1_;
  if (dimension == 2) return lower2_;
  throw Fault::subscript();
}

int Table::ubound(int dimension) const {
  if (!holds_) throw Fault::typeMismatch();
  if (dimension == 1) return upper1_;
  if (dimension == 2) return upper2_;
  throw Fault::subscript();
}

void Table::throwSubscript() { throw Fault::subscript(); }

void Table::own() { cells_ = std::make_shared<Cells>(*cells_); }

std::vector<std::uint32_t> Table::entriesSpeltOut() const {
  if (entries_) return *entries_;
  std::vector<std::uint32_t> blocks(entryCount());
  std::iota(blocks.begin(), blocks.end(), std::uint32_t{0});
  return blocks;
}

Table::Order Table::movedOrder(std::vector<std::uint32_t> blocks) const {
  // Every block the table shows lies within its cells (checked when the order was set), or, in file
  // order, below its entry count.
  return checkedOrder(std::move(blocks), entries_ ? blockCount() : entryCount());
}

void Table::showEntries(Order blocks) {
  if (!holds_) throw invalidCall();
  if (blocks) {
    if (!orderFits(blocks, entryCount(), blockCount())) throw invalidCall();
  } else if (blockCount() != entryCount() && width() != 0) {
    throw invalidCall();
  }
  origin_ = 0;
  entries_ = std::move(blocks);
}

void Table::reorderEntries(int first, const std::vector<int>& order) {
  const std::size_t n = order.size();
  if (n == 0) return;
  const int last = first + static_cast<int>(n) - 1;
  if (!holds_ || first < lower2_ || last > upper2_) throw invalidCall();
  // The order as it stands is the common case (no marks, nothing gathered): nothing to check.
  std::size_t unmoved = 0;
  while (unmoved < n && order[unmoved] == first + static_cast<int>(unmoved)) ++unmoved;
  if (unmoved == n) return;
  std::vector<char> named(n, 0);
  for (std::size_t k = unmoved; k < n; ++k) {
    // The positions before `unmoved` keep their entries: no other position can take one of them.
    const long long from = static_cast<long long>(order[k]) - first;
    if (from < static_cast<long long>(unmoved) || from >= static_cast<long long>(n) ||
        named[static_cast<std::size_t>(from)])
      throw invalidCall();
    named[static_cast<std::size_t>(from)] = 1;
  }
  origin_ = 0;
  // A new order: the one standing may be shared.
  std::vector<std::uint32_t> blocks = entriesSpeltOut();
  const std::size_t from = static_cast<std::size_t>(first - lower2_);
  for (std::size_t k = unmoved; k < n; ++k) blocks[from + k] = blockAt(order[k]);
  entries_ = movedOrder(std::move(blocks));
}

void Table::moveToFront(int first, const std::vector<int>& front) {
  if (front.empty()) return;
  if (!holds_ || first < lower2_ || first > upper2_) throw invalidCall();
  const std::size_t count = entryCount(), from = static_cast<std::size_t>(first - lower2_);
  // The positions moved, from `from` on; the entries beyond the last of them stay where they are.
  std::vector<std::uint64_t> moved((count - from + 63) / 64, 0);
  std::size_t last = from;
  for (const int j : front) {
    if (j < first || j > upper2_) throw invalidCall();
    const auto k = static_cast<std::size_t>(j) - static_cast<std::size_t>(lower2_) - from;
    if (moved[k / 64] >> (k % 64) & 1) throw invalidCall();
    moved[k / 64] |= std::uint64_t{1} << (k % 64);
    last = std::max(last, from + k);
  }
  origin_ = 0;
  // The order as it stood, read without a check per position (the positions were checked above): a
  // large table moves all its entries when its marks are spread over it. The entries that follow
  // the front keep their order, so they are copied as runs between the moved positions.
  const std::uint32_t* const old = entries_ ? entries_->data() : nullptr;
  const auto copyOld = [old](std::uint32_t* to, std::size_t k, std::size_t n) {
    if (old)
      std::copy_n(old + k, n, to);
    else
      std::iota(to, to + n, static_cast<std::uint32_t>(k));
  };
  std::vector<std::uint32_t> blocks(count);
  copyOld(blocks.data(), 0, from);
  std::size_t to = from;
  for (const int j : front) {
    const auto k = static_cast<std::size_t>(j - lower2_);
    blocks[to++] = old ? old[k] : static_cast<std::uint32_t>(k);
  }
  const std::size_t span = last - from + 1;  // positions from .. last
  for (std::size_t w = 0; w * 64 < span; ++w) {
    const std::size_t inWord = std::min<std::size_t>(64, span - w * 64);
    if (moved[w] == 0) {
      copyOld(blocks.data() + to, from + w * 64, inWord);
      to += inWord;
      continue;
    }
    const std::uint64_t inRange = inWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inWord) - 1;
    for (std::uint64_t stays = ~moved[w] & inRange; stays != 0; stays &= stays - 1)
      blocks[to++] = blockOfPosition(from + w * 64 + static_cast<std::size_t>(std::countr_zero(stays)));
  }
  copyOld(blocks.data() + last + 1, last + 1, count - last - 1);
  entries_ = movedOrder(std::move(blocks));
}

}  // namespace qmv
