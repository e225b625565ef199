/*
 * Works out where each column title of the status table stands and what it says, without drawing
 * anything. columnCaptions picks the mode's column table and a Pixels scale for the screen, then
 * turns twips into page rectangles and looks the texts up. Two title rows come out: number and
 * designation higher up on the left, the value columns lower down on the right.
 */
#include "view/column_captions.h"

#include <algorithm>
#include <cmath>

#include "services/mode_table.h"

namespace qmv::panel {

namespace {

// Twips per pixel at 96 dots per inch: 1440 / 96.
constexpr double kTwips = 15;

// The page's pixels of a figure of the mode layout: the small table's as they are at 800, the
// large table's following the screen's width elsewhere, snapped down as the layout snaps them.
struct Pixels {
  int resolution;
  double scaleX, scaleY;

  int x(double largeTwips, double smallTwips) const {
    if (resolution == 800) return static_cast<int>(std::floor(smallTwips / kTwips));
    // The small term keeps a whole result from being floored one too low: 1575 twips at a scale of
    // 0.8 are 1260 / 15 = 84, which binary fractions may leave just under 84.
    return static_cast<int>(std::floor(largeTwips * scaleX / kTwips + 1e-9));
  }
  int y(double designTwips) const {
    return static_cast<int>(std::floor(designTwips * scaleY / kTwips + 1e-9));
  }
  QRect column(double largeLeft, double largeWidth, double smallLeft, double smallWidth,
               const QRect& band) const {
    const int left = x(largeLeft, smallLeft);
    return QRect(left, band.top(), x(largeWidth, smallWidth), band.height());
  }
};

QString textOf(const hmi::Texts& texts, const CaptionText& caption) {
  const std::string text = texts.LookupText(caption.key);
  // A lookup that hands back the key itself counts as a missing text.
  return QString::fromStdString(text != caption.key ? text : std::string(caption.german));
}

}  // namespace

ColumnCaptions columnCaptions(const Control& c, const hmi::Texts& texts) {
  ColumnCaptions out;
  const Mode* mode = modeOf(c.view.Modus);
  const int resolution = c.process.screen.Resolution;
  if (!mode || (resolution != 800 && resolution != 1024 && resolution != 1280)) return out;
  const Pixels px{resolution, resolution / 1280.0,
                  resolution == 800    ? 600.0 / 1024
                  : resolution == 1024 ? 768.0 / 1024
                                       : 1.0};
  const int line = resolution == 800 ? 1 : 2;

  out.font = QFont(QStringLiteral("DejaVu Sans"));
  // Gives 14 pixels at 1280, 11 at 1024 (10.5 rounded up) and 9 at 800, where 8.2 is raised to the
  // lower limit.
  out.font.setPixelSize(std::max(6, static_cast<int>(std::lround(std::max(9.0, 14.0 * px.scaleY)))));
  out.font.setBold(true);
  out.ink = c.view.HinterBde != 0 ? QColor(0, 0, 0) : QColor(255, 255, 255);

  // Number and designation above the key row, where the table's left columns start; the value
  // columns beside the scale captions, right above the table's frame.
  const int tableTop = px.y(4425 - 15) - 1;
  const QRect left(0, px.y(3135), resolution, std::max(1, px.y(3525) - px.y(3135)));
  // At 1280 tableTop is 293, so these titles start at 258 and are 293 - 2 - 1 - 258 = 32 pixels
  // high.
  const QRect right(0, px.y(3870), resolution, std::max(1, tableTop - line - 1 - px.y(3870)));
  const int centred = static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter) | Qt::TextDontClip;
  out.items.push_back({px.column(240, 1245, 135, 780, left), centred, textOf(texts, kCaptionNumber)});
  out.items.push_back({px.column(1575, 6555, 960, 4080, left).adjusted(2, 0, 0, 0),
                       static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextDontClip,
                       textOf(texts, kCaptionDesignation)});

  const ModeColumns& small = mode->columns[0];
  const ModeColumns& large = mode->columns[1];
  const CaptionText second = mode->secondIsDuration ? kCaptionTime : kCaptionCounter;
  const CaptionText* titles[4] = {&kCaptionCount, &second, &kCaptionMtbf, &kCaptionMpbf};
  for (int k = 0; k < (mode->showsMtbf ? 4 : 2); ++k)
    out.items.push_back({px.column(large.left[k], large.width[k], small.left[k], small.width[k], right),
                         centred, textOf(texts, *titles[k])});
  return out;
}

}  // namespace qmv::panel
