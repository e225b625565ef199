#pragma once
// Lengths of the count and time bars of each row against the zoomed scale.

namespace qmv {

struct Control;

void BalkenAnzeigen(Control& c);

}  // namespace qmv
