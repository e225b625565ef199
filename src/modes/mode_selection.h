#pragma once
// The three mode keys: which one shows latched, and what a press of another one switches.

#include <cstdint>

namespace qmv {

struct Control;

// Latches the key of Modus and releases the others; nothing when that key already shows latched.
void ModusAnzeigen(Control& c);
// Saves the presets with the new start mode, switches Modus, reads the new mode's presets, lays the
// table out again and reconnects the data. The active mode's own key does nothing.
void AuswahlTaste_Click(Control& c, std::int16_t index);

}  // namespace qmv
