#pragma once
// Resolution and positioning: the screen geometry from the HMI variable and host metrics, placing
// and font scaling of one element, and snapping a length to whole pixels.

#include <cstdint>

#include "platform/checked16.h"
#include "platform/forms/element.h"

namespace qmv {

struct Process;

void HoleAufloesung(Process& process, std::int16_t designResolution);

// A non-zero length is an explicit target in twips, 0 scales the element's current value.
void PosObjekt(Process& process, forms::Element& element, float height, float left, float top, float width,
               Flag scaleFont, std::int16_t minFontSize, std::int16_t designResolution,
               std::int16_t designTwipsX, std::int16_t designTwipsY, Flag keepAlignment);

std::int16_t KorrekturTwipPix(Process& process, float value, Flag horizontal, std::int16_t designResolution,
                              std::int16_t designTwipsX, std::int16_t designTwipsY);

}  // namespace qmv
