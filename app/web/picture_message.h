#pragma once
// The web view's picture messages (the format is described in web_view.h): where a picture differs
// from the one before, those rectangles packed side by side into one picture, and PNGs of few
// bytes (a palette where a picture has few colours, as the panel's pages mostly have).

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace qmv::panel {

// Appends to `out` where `now` differs from `before` (what `now` held in `area`, at its origin):
// bands of rows, each as narrow as its pixels that differ. Both are of Format_RGB32.
void appendDiffering(const QImage& before, const QImage& now, const QRect& area, std::vector<QRect>& out);

// `image` as a PNG: of a palette when it has 256 colours or fewer, else of RGB; lossless either way.
QByteArray pngOf(const QImage& image);

// A message of the rectangles `parts` of `image` (RGB32, the page), which must not overlap,
// packed into one picture.
QByteArray changesMessage(const QImage& image, const std::vector<QRect>& parts);

// A message of the whole page of `size`, `png` its picture.
QByteArray wholePageMessage(const QSize& size, const QByteArray& png);

}  // namespace qmv::panel
