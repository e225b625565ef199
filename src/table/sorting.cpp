#include "table/sorting.h"

#include <algorithm>
#include <vector>

#include "control/control.h"
#include "platform/checked16.h"
#include "table/scale.h"
#include "table/table_values.h"

namespace qmv {

namespace {

// Reorders the entries lo..hi so that position lo + k receives the entry that stood at order[k]
// (order holds each of lo..hi once). Follows the permutation's cycles with one row buffer, so every
// entry moves once and no second table is built.
void applyOrder(Table& t, int lo, std::vector<int>& order) {
  const int f0 = t.lbound(1), f1 = t.ubound(1);
  std::vector<Value> row(static_cast<std::size_t>(f1 - f0 + 1));
  const int n = static_cast<int>(order.size());
  for (int k = 0; k < n; ++k) {
    if (order[static_cast<std::size_t>(k)] == lo + k) continue;
    for (int f = f0; f <= f1; ++f) row[static_cast<std::size_t>(f - f0)] = std::move(t.at(f, lo + k));
    int j = k;
    while (order[static_cast<std::size_t>(j)] != lo + k) {
      const int src = order[static_cast<std::size_t>(j)];
      for (int f = f0; f <= f1; ++f) t.at(f, lo + j) = std::move(t.at(f, src));
      order[static_cast<std::size_t>(j)] = lo + j;
      j = src - lo;
    }
    for (int f = f0; f <= f1; ++f) t.at(f, lo + j) = std::move(row[static_cast<std::size_t>(f - f0)]);
    order[static_cast<std::size_t>(j)] = lo + j;
  }
}

}  // namespace

void WerteSortieren(Control& c, const std::int16_t& N) {
  StatusView& v = c.view;
  Procedure p(c.process.errors, "WerteSortieren # ");
  if (v.DataInvalid != 0) return;
  Table& t = v.FaultTable;

  v.EntryCount = 0;

  if (v.Modus == 1 || v.Modus == 2) {
    const int field = v.Sort != 0 ? 1 : 2;
    p.loop(0, N - 1, [&](std::int16_t e) {
      // A cell that is no number is reported and counts as no value.
      if (isPositive(p, t, field, e)) p.step([&] { v.EntryCount = add16(v.EntryCount, 1); });
    });
  } else if (v.Modus == 3) {
    const bool withCounter = v.WithRejectCounter != 0;
    // Stable gathering as one pass: the entries with values in their order, then the others in
    // theirs; the same result as moving each entry with values to the front in turn, in O(N).
    int lo = 0, hi = -1;
    p.step([&] {
      lo = std::max(0, t.lbound(2));
      hi = std::min(N - 1, t.ubound(2));
    });
    std::vector<int> order;
    if (hi >= lo) order.reserve(static_cast<std::size_t>(hi - lo + 1));
    std::vector<int> rest;
    if (hi >= lo) rest.reserve(static_cast<std::size_t>(hi - lo + 1));
    p.loop(0, N - 1, [&](std::int16_t e) {
      // Both fields are read, as the test of the two values does; a failing one counts as none.
      bool withValue = false;
      p.step([&] {
        const bool first = positive(t.at(1, e));
        withValue = (withCounter && positive(t.at(2, e))) || first;
      });
      if (e < lo || e > hi) return;
      if (withValue) {
        order.push_back(e);
        p.step([&] { v.EntryCount = add16(v.EntryCount, 1); });
      } else {
        rest.push_back(e);
      }
    });
    if (!order.empty() && order.size() < static_cast<std::size_t>(hi - lo + 1)) {
      order.insert(order.end(), rest.begin(), rest.end());
      p.step([&] { applyOrder(t, lo, order); });
    }
  }

  // A marked fault outside the entries with values adds one row.
  const std::int16_t withValues = v.EntryCount;
  p.loop(0, v.NumberOfTags - 1, [&](std::int16_t m) {
    std::int16_t tag = 0;
    if (!p.step([&] { tag = v.Tag(m); })) return;
    if (findEntry(p, t, tag, 0, withValues - 1) < 0) p.step([&] { v.EntryCount = add16(v.EntryCount, 1); });
  });

  if (p.test([&] { return add16(v.ScrollOffset, 19) > v.EntryCount; }))
    p.step([&] { v.ScrollOffset = sub16(v.EntryCount, 19); });
  if (v.ScrollOffset < 0) v.ScrollOffset = 0;

  // Pin the marked entries to the top in the order of marking. An entry found above position m is
  // already pinned by an earlier mark of the same number: it stays, and so does position m's.
  p.loop(0, v.NumberOfTags - 1, [&](std::int16_t m) {
    std::int16_t tag = 0;
    if (!p.step([&] { tag = v.Tag(m); }) || tag <= 0) return;
    const int j = findEntry(p, t, tag, 0, N - 1);
    if (j > m) p.step([&] { t.moveEntry(j, m); });
  });

  p.step([&] { ScalaAnzeigen(c); });
}

}  // namespace qmv
