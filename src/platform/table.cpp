#include "platform/table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/fault.h"

namespace qmv {

namespace {

std::size_t cellCount(int lower1, int upper1, int lower2, int upper2) {
  const long long n1 = std::max(0, upper1 - lower1 + 1), n2 = std::max(0, upper2 - lower2 + 1);
  return static_cast<std::size_t>(n1 * n2);
}

Fault invalidCall() { return Fault(err::kInvalidCall, "Invalid procedure call or argument"); }

}  // namespace

Table::Table(int lower1, int upper1, int lower2, int upper2)
    : holds_(true),
      lower1_(lower1),
      upper1_(upper1),
      lower2_(lower2),
      upper2_(upper2),
      cells_(cellCount(lower1, upper1, lower2, upper2)) {}

Table::Table(int lower1, int upper1, int lower2, int upper2, Cells cells)
    : holds_(true),
      lower1_(lower1),
      upper1_(upper1),
      lower2_(lower2),
      upper2_(upper2),
      cells_(std::move(cells)) {
  if (cells_.size() != cellCount(lower1, upper1, lower2, upper2)) throw invalidCall();
}

void Table::clear() {
  holds_ = false;
  lower1_ = lower2_ = 0;
  upper1_ = upper2_ = -1;
  cells_.clear();
}

Table::Cells Table::takeCells() {
  Cells taken = std::move(cells_);
  cells_ = Cells();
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

void Table::reorderEntries(int first, const std::vector<int>& order) {
  const std::size_t n = order.size();
  if (n == 0) return;
  const int last = first + static_cast<int>(n) - 1;
  if (!holds_ || first < lower2_ || last > upper2_) throw invalidCall();
  // Where the entry for position first + k stands, counted from first.
  const auto from = [&](std::size_t k) {
    return static_cast<std::size_t>(static_cast<long long>(order[k]) - first);
  };
  // The order as it stands is the common case (no marks, nothing gathered): nothing to check.
  std::size_t unmoved = 0;
  while (unmoved < n && from(unmoved) == unmoved) ++unmoved;
  if (unmoved == n) return;
  std::vector<char> named(n, 0);
  std::size_t towardsStart = 0;
  for (std::size_t k = unmoved; k < n; ++k) {
    // The positions before `unmoved` keep their entries: no other position can take one of them.
    if (order[k] < first || order[k] > last || from(k) < unmoved || named[from(k)]) throw invalidCall();
    named[from(k)] = 1;
    towardsStart += from(k) > k;
  }
  if (cells_.empty()) return;  // entries without fields
  // Each entry moves once. Those moving towards the start wait aside; the others move from the last
  // position backwards, each into a place whose entry has moved on already or waits aside. Pinning
  // a few marks sets a few entries aside and shifts the rest in a few sequential blocks.
  const std::size_t w = width();
  Value* const entries = cells_.data() + static_cast<std::size_t>(first - lower2_) * w;
  Cells aside;
  aside.reserve(towardsStart * w);
  for (std::size_t k = unmoved; k < n; ++k)
    if (from(k) > k) std::move(entries + from(k) * w, entries + (from(k) + 1) * w, std::back_inserter(aside));
  for (std::size_t k = n; k-- > unmoved;) {
    if (from(k) >= k) continue;
    // The positions down to `start` whose entries come from as far below as k's move as one block.
    std::size_t start = k;
    while (start > unmoved && from(start - 1) + 1 == from(start) && from(start - 1) < start - 1) --start;
    std::move_backward(entries + from(start) * w, entries + (from(k) + 1) * w, entries + (k + 1) * w);
    k = start;
  }
  Value* waiting = aside.data();
  for (std::size_t k = unmoved; k < n; ++k)
    if (from(k) > k) {
      std::move(waiting, waiting + w, entries + k * w);
      waiting += w;
    }
}

}  // namespace qmv
