#include "web/picture_message.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace qmv::panel {

namespace {

// Rows that do not differ between two that do still join them in one rectangle: a rectangle of
// its own costs more than a few rows of unchanged pixels.
constexpr int kJoinRows = 4;
// The packed picture is at least this wide, so that narrow rectangles go side by side.
constexpr int kPackedWidth = 256;

void put16(QByteArray& to, int value) {
  const quint16 v = qToBigEndian(static_cast<quint16>(value));
  to.append(reinterpret_cast<const char*>(&v), 2);
}

void put32(QByteArray& to, qsizetype value) {
  const quint32 v = qToBigEndian(static_cast<quint32>(value));
  to.append(reinterpret_cast<const char*>(&v), 4);
}

QByteArray message(const QSize& page, bool whole, const std::vector<QRect>& parts,
                   const std::vector<QPoint>& from, const QByteArray& png) {
  QByteArray m;
  m.reserve(8 + 12 * static_cast<qsizetype>(parts.size()) + 4 + png.size());
  put16(m, page.width());
  put16(m, page.height());
  m.append(whole ? '\1' : '\0');
  m.append('\0');
  put16(m, static_cast<int>(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    put16(m, parts[i].x());
    put16(m, parts[i].y());
    put16(m, parts[i].width());
    put16(m, parts[i].height());
    put16(m, from[i].x());
    put16(m, from[i].y());
  }
  put32(m, png.size());
  m.append(png);
  return m;
}

}  // namespace

void appendDiffering(const QImage& before, const QImage& now, const QRect& area, std::vector<QRect>& out) {
  const int w = area.width();
  int top = -1, bottom = -1, left = w, right = -1;
  const auto band = [&] {
    if (top >= 0) out.emplace_back(area.left() + left, area.top() + top, right - left + 1, bottom - top + 1);
    top = -1;
    left = w;
    right = -1;
  };
  for (int y = 0; y < area.height(); ++y) {
    const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
    const auto* b = reinterpret_cast<const quint32*>(now.constScanLine(area.top() + y)) + area.left();
    if (std::memcmp(a, b, static_cast<std::size_t>(w) * 4) == 0) {
      if (top >= 0 && y - bottom > kJoinRows) band();
      continue;
    }
    int l = 0, r = w - 1;
    while (a[l] == b[l]) ++l;
    while (a[r] == b[r]) --r;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  band();
}

QByteArray pngOf(const QImage& image) {
  // A palette of the colours as they come, given up at the 257th.
  QImage indexed(image.size(), QImage::Format_Indexed8);
  QList<QRgb> colours;
  std::unordered_map<QRgb, uchar> index;
  bool few = image.format() == QImage::Format_RGB32;
  QRgb last = 0;
  uchar lastIndex = 0;
  for (int y = 0; few && y < image.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* to = indexed.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = from[x];
      if (c != last || colours.isEmpty()) {
        const auto [it, added] = index.try_emplace(c, static_cast<uchar>(colours.size()));
        if (added) {
          if (colours.size() == 256) {
            few = false;
            break;
          }
          colours.push_back(c);
        }
        last = c;
        lastIndex = it->second;
      }
      to[x] = lastIndex;
    }
  }
  if (few) indexed.setColorTable(colours);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  writer.write(few ? indexed : image);
  return png;
}

QByteArray changesMessage(const QImage& image, const std::vector<QRect>& parts) {
  // Shelves of rectangles, the tallest first, in a picture as wide as the widest.
  std::vector<std::size_t> order(parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return parts[a].height() > parts[b].height(); });
  int width = kPackedWidth;
  for (const QRect& r : parts) width = std::max(width, r.width());
  std::vector<QPoint> from(parts.size());
  int x = 0, y = 0, shelf = 0;
  for (const std::size_t i : order) {
    if (x + parts[i].width() > width) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    from[i] = QPoint(x, y);
    x += parts[i].width();
    shelf = std::max(shelf, parts[i].height());
  }
  QImage packed(width, y + shelf, QImage::Format_RGB32);
  packed.fill(Qt::black);
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (int row = 0; row < parts[i].height(); ++row)
      std::memcpy(packed.scanLine(from[i].y() + row) + from[i].x() * 4,
                  image.constScanLine(parts[i].top() + row) + parts[i].left() * 4,
                  static_cast<std::size_t>(parts[i].width()) * 4);
  return message(image.size(), false, parts, from, pngOf(packed));
}

QByteArray wholePageMessage(const QSize& size, const QByteArray& png) {
  return message(size, true, {QRect(QPoint(0, 0), size)}, {QPoint(0, 0)}, png);
}

}  // namespace qmv::panel
