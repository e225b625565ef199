#pragma once
// A language change of the panel: the designations fetched again in the new language, in the
// heading's font.

#include <cstdint>

namespace qmv {

struct Control;

void Header_SpracheGeandert(Control& c, std::int16_t unused);

}  // namespace qmv
