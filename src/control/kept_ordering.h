#pragma once
// What the last ordering of the fault table made of a table the library delivered, with everything
// it depended on: an update with nothing new to read delivers the same table again, and ordering
// it the same way would give the same result.

#include <cstdint>
#include <vector>

#include "platform/checked16.h"
#include "platform/table.h"

namespace qmv {

struct KeptOrdering {
  // What the ordering read: the table (its origin; 0 when nothing is kept), the entries asked for,
  // the mode and its switches, and the marks.
  std::uint64_t origin = 0;
  std::int16_t entries = 0;
  std::int16_t modus = 0;
  Flag sort = 0, withRejectCounter = 0;
  std::int16_t numberOfTags = 0;
  std::vector<std::int16_t> tags;
  // What it made: the entry count, and the block each position shows (Table::entryOrder), as from
  // position `first` on it read them.
  std::int16_t entryCount = 0;
  int first = 0;
  Table::Order blocks;
};

}  // namespace qmv
