#pragma once
// The shift clock: the date and the times of the selected shift above the table, from the shift
// object's cells, and the date formats the panel's HMI chooses between.

#include <cstdint>
#include <string>

#include "platform/value.h"

namespace qmv {

struct Control;

void SchichtQmv_OnNewData(Control& c);

// A day as the HMI's date format `dateFormat` writes it: 1 "DD.MM.YYYY", 2 "YYYY/MM/DD", any
// other "MM-DD-YYYY".
std::string formatShiftDate(const CivilDate& day, std::int16_t dateFormat);

}  // namespace qmv
