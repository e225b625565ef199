#pragma once
// Screen geometry, one set per process, shared by every control instance; each start-up
// overwrites it from the HMI variable and the host's screen metrics.

#include <cstdint>
#include <string>

#include "platform/checked16.h"

namespace qmv {

struct ScreenGeometry {
  std::int16_t Resolution = 0;  // horizontal pixels: 800, 1024 or 1280
  std::string ResolutionText;   // "800", "1024", "1280": part of picture file names
  float ScaleX = 0;
  float ScaleY = 0;
  float TwipsPerPixelX = 0;
  float TwipsPerPixelY = 0;
  Flag Arabic = kFalse;  // right-to-left layout
};

// Design values every caller passes.
inline constexpr std::int16_t kDesignResolution = 1280;
inline constexpr std::int16_t kDesignTwipsPerPixel = 15;
inline constexpr std::int16_t kMinimumFontSize = 8;

}  // namespace qmv
