#include "geometry/positioning.h"

#include <cmath>
#include <string>

#include "platform/forms/kinds.h"
#include "services/process.h"

namespace qmv {

namespace {

// Single-precision division as the runtime does it: 0/0 is an overflow, x/0 a division by zero,
// never an infinity that would travel into the element geometry.
float divide(float a, float b) {
  if (b == 0) throw a == 0 ? Fault::overflow() : Fault::divisionByZero();
  return a / b;
}

double divide(double a, double b) {
  if (b == 0) throw a == 0 ? Fault::overflow() : Fault::divisionByZero();
  return a / b;
}

// The design height of a design resolution; 0 when none is defined for it.
std::int16_t designHeight(std::int16_t d) {
  switch (d) {
    case 800:
      return 600;
    case 1024:
      return 768;
    case 1280:
      return 1024;
    default:
      return 0;
  }
}

}  // namespace

void HoleAufloesung(Process& process, std::int16_t designResolution) {
  Procedure p(process.errors, "HoleAufloesung");
  ScreenGeometry& s = process.screen;
  const std::int16_t height = designHeight(designResolution);

  p.step([&] { s.Resolution = toInt16(process.platform.variables.ReadVariable("parameter<.aufloesung>")); });
  if (s.Resolution > designResolution || s.Resolution < 800) s.Resolution = designResolution;
  s.ResolutionText = std::to_string(s.Resolution);
  p.step([&] { s.TwipsPerPixelX = process.platform.host.twipsPerPixelX(); });
  p.step([&] { s.TwipsPerPixelY = process.platform.host.twipsPerPixelY(); });
  p.step([&] { s.ScaleX = static_cast<float>(divide(static_cast<double>(s.Resolution), designResolution)); });
  // Widths between the defined ones are taken as 4:3 panels, like 800 x 600 and 1024 x 768; keeping
  // ScaleY as it was would give a first start-up a control of height 0.
  p.step([&] {
    switch (s.Resolution) {
      case 800:
        s.ScaleY = static_cast<float>(divide(600.0, height));
        break;
      case 1024:
        s.ScaleY = static_cast<float>(divide(768.0, height));
        break;
      case 1280:
        s.ScaleY = static_cast<float>(divide(1024.0, height));
        break;
      default:
        s.ScaleY = static_cast<float>(divide(s.Resolution * 3.0 / 4.0, height));
        break;
    }
  });
  p.step([&] { s.Arabic = toFlag(process.platform.variables.ReadVariable("Ch-1.param_client<.arabisch>")); });
}

void PosObjekt(Process& process, forms::Element& element, float height, float left, float top, float width,
               Flag scaleFont, std::int16_t minFontSize, std::int16_t designResolution,
               std::int16_t designTwipsX, std::int16_t designTwipsY, Flag keepAlignment) {
  Procedure p(process.errors, "PosObjekt");
  const ScreenGeometry& s = process.screen;
  const bool scaled = s.Resolution != designResolution;

  float fx = 0, fy = 0;
  p.step([&] { fx = divide(s.TwipsPerPixelX * s.TwipsPerPixelX, static_cast<float>(designTwipsX)); });
  p.step([&] { fy = divide(s.TwipsPerPixelY * s.TwipsPerPixelY, static_cast<float>(designTwipsY)); });

  if (scaleFont == kTrue) {
    // Any element may carry a font; one without fails here and is reported.
    forms::Font font(element);
    std::int16_t size = 0;
    p.step([&] { size = roundToInt16(font.size()); });
    if (scaled) {
      p.step([&] {
        size = to16(static_cast<std::int64_t>(std::floor(static_cast<double>(s.ScaleY * font.size()))));
      });
      if (size < minFontSize) size = minFontSize;
    }
    if (forms::TextIndex* text = forms::as<forms::TextIndex>(element)) {
      // The text index takes its size as a font class.
      p.step([&] { text->setFontClass("LSU" + std::to_string(size)); });
      if (keepAlignment == 0 && s.Arabic == kTrue) {
        if (p.test([&] { return text->canMirror(); })) p.step([&] { text->mirror(); });
      }
    } else {
      p.step([&] { font.setSize(size); });
    }
  }

  // Snapped down to whole pixels of the panel, so neighbours computed in pixels line up.
  p.step([&] {
    if (height != 0) {
      element.setHeight(height);
    } else if (scaled) {
      element.setHeight(std::floor(divide(element.height() * s.ScaleY, fy)) * s.TwipsPerPixelY);
    }
  });
  p.step([&] {
    if (left != 0) {
      element.setLeft(left);
    } else if (scaled) {
      element.setLeft(std::floor(divide(element.left() * s.ScaleX, fx)) * s.TwipsPerPixelX);
    }
  });
  p.step([&] {
    if (top != 0) {
      element.setTop(top);
    } else if (scaled) {
      element.setTop(std::floor(divide(element.top() * s.ScaleY, fy)) * s.TwipsPerPixelY);
    }
  });
  p.step([&] {
    if (width != 0) {
      element.setWidth(width);
    } else if (scaled) {
      element.setWidth(std::floor(divide(element.width() * s.ScaleX, fx)) * s.TwipsPerPixelX);
    }
  });
}

std::int16_t KorrekturTwipPix(Process& process, float value, Flag horizontal,
                              std::int16_t /*designResolution*/, std::int16_t designTwipsX,
                              std::int16_t designTwipsY) {
  Procedure p(process.errors, "KorrekturTwipPix");
  const ScreenGeometry& s = process.screen;
  float f = 0;
  std::int16_t result = 0;
  p.step([&] {
    f = horizontal == kTrue ? divide(s.TwipsPerPixelX * s.TwipsPerPixelX, static_cast<float>(designTwipsX))
                            : divide(s.TwipsPerPixelY * s.TwipsPerPixelY, static_cast<float>(designTwipsY));
  });
  p.step([&] { result = roundToInt16(static_cast<double>(std::floor(divide(value, f)) * std::floor(f))); });
  return result;
}

}  // namespace qmv
