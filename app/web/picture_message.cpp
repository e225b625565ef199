#include "web/picture_message.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace qmv::panel {

namespace {

// Rows that do not differ between two that do still join them in one rectangle: a rectangle of
// its own costs more than a few rows of unchanged pixels.
constexpr int kJoinRows = 4;
// The packed picture is at least this wide, so that narrow rectangles go side by side.
constexpr int kPackedWidth = 256;
constexpr std::size_t kPalette = 256;

void put16(QByteArray& to, int value) {
  const quint16 v = qToBigEndian(static_cast<quint16>(value));
  to.append(reinterpret_cast<const char*>(&v), 2);
}

void put32(QByteArray& to, qsizetype value) {
  const quint32 v = qToBigEndian(static_cast<quint32>(value));
  to.append(reinterpret_cast<const char*>(&v), 4);
}

// Rectangles of the page and where their pixels lie in one picture.
struct Packed {
  std::vector<QRect> parts;
  std::vector<QPoint> from;
  QByteArray png;
};

QByteArray message(const QSize& page, bool whole, const std::vector<Packed>& pictures) {
  qsizetype size = 8;
  for (const Packed& p : pictures) size += 2 + 12 * static_cast<qsizetype>(p.parts.size()) + 4 + p.png.size();
  QByteArray m;
  m.reserve(size);
  put16(m, page.width());
  put16(m, page.height());
  m.append(whole ? '\1' : '\0');
  m.append('\0');
  put16(m, static_cast<int>(pictures.size()));
  for (const Packed& p : pictures) {
    put16(m, static_cast<int>(p.parts.size()));
    for (std::size_t i = 0; i < p.parts.size(); ++i) {
      put16(m, p.parts[i].x());
      put16(m, p.parts[i].y());
      put16(m, p.parts[i].width());
      put16(m, p.parts[i].height());
      put16(m, p.from[i].x());
      put16(m, p.from[i].y());
    }
    put32(m, p.png.size());
    m.append(p.png);
  }
  return m;
}

// The rectangles `parts` of `image` in one picture: shelves of them, the tallest first, in a
// picture as wide as the widest; what is left between them has a colour of theirs.
Packed pack(const QImage& image, std::vector<QRect> parts) {
  std::stable_sort(parts.begin(), parts.end(),
                   [](const QRect& a, const QRect& b) { return a.height() > b.height(); });
  int width = kPackedWidth;
  for (const QRect& r : parts) width = std::max(width, r.width());
  Packed p;
  p.from.resize(parts.size());
  int x = 0, y = 0, shelf = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (x + parts[i].width() > width) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    p.from[i] = QPoint(x, y);
    x += parts[i].width();
    shelf = std::max(shelf, parts[i].height());
  }
  QImage packed(width, y + shelf, QImage::Format_RGB32);
  packed.fill(image.pixel(parts.front().topLeft()));
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (int row = 0; row < parts[i].height(); ++row)
      std::memcpy(packed.scanLine(p.from[i].y() + row) + p.from[i].x() * 4,
                  image.constScanLine(parts[i].top() + row) + parts[i].left() * 4,
                  static_cast<std::size_t>(parts[i].width()) * 4);
  p.png = pngOf(packed);
  p.parts = std::move(parts);
  return p;
}

// The colours of `r` in `image`, up to one more than a palette holds.
std::unordered_set<QRgb> coloursOf(const QImage& image, const QRect& r) {
  std::unordered_set<QRgb> colours;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      if (colours.insert(line[x]).second && colours.size() > kPalette) return colours;
  }
  return colours;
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
  // Pictures of a palette each: a rectangle joins the first whose colours and its own fit in one;
  // those with more colours than a palette holds go together into one of RGB.
  std::vector<std::vector<QRect>> groups;
  std::vector<std::unordered_set<QRgb>> colours;
  std::vector<QRect> many;
  for (const QRect& r : parts) {
    const std::unordered_set<QRgb> own = coloursOf(image, r);
    if (own.size() > kPalette) {
      many.push_back(r);
      continue;
    }
    std::size_t g = 0;
    for (; g < groups.size(); ++g) {
      const auto added =
          std::count_if(own.begin(), own.end(), [&](QRgb c) { return !colours[g].contains(c); });
      if (colours[g].size() + static_cast<std::size_t>(added) <= kPalette) break;
    }
    if (g == groups.size()) {
      groups.emplace_back();
      colours.emplace_back();
    }
    groups[g].push_back(r);
    colours[g].insert(own.begin(), own.end());
  }
  if (!many.empty()) groups.push_back(std::move(many));
  std::vector<Packed> pictures;
  for (std::vector<QRect>& group : groups) pictures.push_back(pack(image, std::move(group)));
  return message(image.size(), false, pictures);
}

QByteArray wholePageMessage(const QSize& size, const QByteArray& png) {
  return message(size, true, {Packed{{QRect(QPoint(0, 0), size)}, {QPoint(0, 0)}, png}});
}

}  // namespace qmv::panel
