/*
 * Points a control at another view, or puts a table computed elsewhere into it as if it had been
 * fetched. Both work on the control's shared view: the mode and sort key set there decide how a
 * given table is ordered and which rows come back.
 */
#include "lifecycle/reader_view.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "data/shift_change.h"
#include "lifecycle/lifecycle.h"
#include "services/mode_table.h"
#include "table/sorting.h"
#include "table/table_values.h"

namespace qmv {

void switchView(Control& c, const ViewChoice& choice) {
  Procedure p(c.process.errors, "switchView");
  chooseView(c, choice);
  p.step([&] { NeueSchicht(c); });
}

TableRows givenTableRows(Control& c, Table faults, const Value& runTime, const Value& output) {
  Procedure p(c.process.errors, "givenTableRows");
  StatusView& v = c.view;
  const Mode* mode = modeOf(v.Modus);
  if (!mode || faults.holdsNothing()) {
    v.DataInvalid = kTrue;
    // Without a known mode, or with nothing in the table, the view keeps its old table and is only
    // marked invalid.
    return tableRows(c);
  }
  // The library's order: largest first, stably, so equal figures keep the order they came in.
  const int field = orderField(*mode, v.Sort, v.WithRejectCounter);
  // The sort moves entry indices, not cells: figures 5, 9, 5 at entries 0 to 2 give the order 1,
  // 0, 2.
  const int first = faults.lbound(2), last = faults.ubound(2);
  std::vector<int> order(static_cast<std::size_t>(last - first + 1));
  std::iota(order.begin(), order.end(), first);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return cellNumber(faults.at(field, a)) > cellNumber(faults.at(field, b));
  });
  faults.reorderEntries(first, order);

  v.FaultTable = std::move(faults);
  v.RunTime = runTime;
  v.OutputCount = output;
  v.DataInvalid = kFalse;
  v.ScrollOffset = 0;
  // The count is passed on as 16 bits, so 40000 entries are capped at 32767.
  const std::int16_t size = static_cast<std::int16_t>(std::min(last - first + 1, 32767));
  p.step([&] { WerteSortieren(c, size); });
  return tableRows(c);
}

}  // namespace qmv
