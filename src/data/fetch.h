#pragma once
// Fetching and validating the fault table of the current mode, and emptying the screen table
// while the data are invalid.

#include <cstdint>

#include "platform/checked16.h"

namespace qmv {

struct Control;

void DatenQmv_OnNewData(Control& c);
void HoleDaten(Control& c);
void FehlerAnzeigen(Control& c, const Flag& unused);

}  // namespace qmv
