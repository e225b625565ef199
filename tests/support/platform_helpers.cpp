#include "support/platform_helpers.h"

#include <algorithm>
#include <vector>

#include "platform/fault.h"
#include "platform/name_value.h"

namespace qmv::test {

void moveEntry(Table& table, int from, int to) {
  // As an element access would: a table without a first field has no entry to move either.
  if (table.holdsNothing() || table.lbound(1) > table.ubound(1)) throw Fault::subscript();
  const int lo = table.lbound(2), hi = table.ubound(2);
  if (from < lo || from > hi || to < lo || to > hi) throw Fault::subscript();
  std::vector<int> order;
  if (from > to) {
    order.push_back(from);
    for (int e = to; e < from; ++e) order.push_back(e);
  } else {
    for (int e = from + 1; e <= to; ++e) order.push_back(e);
    order.push_back(from);
  }
  table.reorderEntries(std::min(from, to), order);
}

int compareNumeric(const Value& a, const Value& b) {
  const double x = toDouble(a), y = toDouble(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

void seedFromText(hmi::Variables& variables, const std::string& text) {
  variables = hmi::Variables();
  // Of two lines with the same name the later counts, as in the seed file.
  forEachNameValue(text, {}, [&](std::string_view name, std::string_view value) {
    variables.define(std::string(name), hmi::parseSeedValue(std::string(value)));
  });
}

}  // namespace qmv::test
