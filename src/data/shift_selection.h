#pragma once
// Shift selection: the eight shift keys (1 the running shift, 8 the archive), the archive dialog's
// result, and the footer keys that go with the machine.

#include <cstdint>
#include <string>

namespace qmv {

struct Control;

void SchichtAuswahlAnzeigen(Control& c);
void SchichtTaste_Click(Control& c, const std::int16_t& index);
void QMVShiftSelect_Ergebnis(Control& c, const std::string& result);

// The code footer key `key` (1..11) of machine `machine` hands to the host: 1000 + 100 x machine
// + key; an overflow Fault when it does not fit 16 bits.
std::int16_t footerKeyCode(std::int16_t machine, int key);

}  // namespace qmv
