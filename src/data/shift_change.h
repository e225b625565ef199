#pragma once
// Switching both data objects to the shift that SelectedShift and ArchiveDate designate.

#include <string>

namespace qmv {

struct Control;

void NeueSchicht(Control& c);
// The source name of the selected shift (live or archive form).
std::string shiftSourceName(const Control& c);
// The range list of the statistics object for the current mode ("" for a mode outside 1..3); an
// overflow Fault when the last row (table size + 40) does not fit 16 bits.
std::string statisticsRanges(const Control& c);

}  // namespace qmv
