#include "gif_encoder.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qmv::pictures {

namespace {

constexpr int kColours = 256;
constexpr int kMinCodeSize = 8;
constexpr int kClear = 1 << kMinCodeSize;
constexpr int kEnd = kClear + 1;
constexpr int kMaxCode = 4095;

void put16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

// Packs codes least significant bit first into data sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(QByteArray& out) : out_(out) {}
  void write(int code, int bits) {
    acc_ |= static_cast<std::uint32_t>(code) << nbits_;
    nbits_ += bits;
    while (nbits_ >= 8) {
      byte(static_cast<std::uint8_t>(acc_ & 0xFF));
      acc_ >>= 8;
      nbits_ -= 8;
    }
  }
  void finish() {
    if (nbits_ > 0) byte(static_cast<std::uint8_t>(acc_ & 0xFF));
    acc_ = 0;
    nbits_ = 0;
    flush();
    out_.append('\0');  // block terminator
  }

 private:
  void byte(std::uint8_t b) {
    block_[len_++] = b;
    if (len_ == 255) flush();
  }
  void flush() {
    if (len_ == 0) return;
    out_.append(static_cast<char>(len_));
    out_.append(reinterpret_cast<const char*>(block_.data()), len_);
    len_ = 0;
  }
  QByteArray& out_;
  std::uint32_t acc_ = 0;
  int nbits_ = 0;
  std::array<std::uint8_t, 255> block_{};
  int len_ = 0;
};

void lzw(const std::vector<std::uint8_t>& indexes, QByteArray& out) {
  out.append(static_cast<char>(kMinCodeSize));
  CodeWriter w(out);
  // The string table as a trie: next[code * 256 + byte] is the code of that string plus byte.
  std::vector<std::uint16_t> next(static_cast<std::size_t>(kMaxCode + 1) * kColours, 0);
  int codeSize = kMinCodeSize + 1;
  int lastCode = kEnd;
  w.write(kClear, codeSize);
  int current = -1;
  for (std::uint8_t px : indexes) {
    if (current < 0) {
      current = px;
      continue;
    }
    const std::size_t slot = static_cast<std::size_t>(current) * kColours + px;
    if (next[slot] != 0) {
      current = next[slot];
      continue;
    }
    w.write(current, codeSize);
    next[slot] = static_cast<std::uint16_t>(++lastCode);
    if (lastCode >= (1 << codeSize) && codeSize < 12) ++codeSize;
    if (lastCode == kMaxCode) {
      // The table is full: start a fresh one, as every decoder expects after a clear code.
      w.write(kClear, codeSize);
      std::fill(next.begin(), next.end(), 0);
      codeSize = kMinCodeSize + 1;
      lastCode = kEnd;
    }
    current = px;
  }
  if (current >= 0) w.write(current, codeSize);
  w.write(kEnd, codeSize);
  w.finish();
}

// Median cut: the colour box with the widest spread is split at its weighted median along that
// channel until there are `boxes` boxes; each gives the weighted mean of its colours.
std::vector<QRgb> medianCut(const QHash<QRgb, int>& counts, int boxes) {
  struct Entry {
    QRgb c;
    int n;
  };
  std::vector<Entry> all;
  all.reserve(static_cast<std::size_t>(counts.size()));
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) all.push_back({it.key(), it.value()});
  auto channel = [](QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); };
  struct Box {
    std::size_t begin, end;
    int spread = 0, axis = 0;
  };
  auto measure = [&](Box& b) {
    b.spread = -1;
    for (int k = 0; k < 3; ++k) {
      int lo = 255, hi = 0;
      for (std::size_t i = b.begin; i < b.end; ++i)
        lo = std::min(lo, channel(all[i].c, k)), hi = std::max(hi, channel(all[i].c, k));
      if (hi - lo > b.spread) b.spread = hi - lo, b.axis = k;
    }
  };
  std::vector<Box> list{{0, all.size()}};
  measure(list[0]);
  while (static_cast<int>(list.size()) < boxes) {
    auto widest = std::max_element(list.begin(), list.end(), [](const Box& a, const Box& b) {
      return (a.end - a.begin > 1 ? a.spread : -1) < (b.end - b.begin > 1 ? b.spread : -1);
    });
    if (widest->end - widest->begin < 2) break;
    Box b = *widest;
    std::sort(all.begin() + static_cast<std::ptrdiff_t>(b.begin),
              all.begin() + static_cast<std::ptrdiff_t>(b.end),
              [&](const Entry& x, const Entry& y) { return channel(x.c, b.axis) < channel(y.c, b.axis); });
    long long total = 0, run = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) total += all[i].n;
    std::size_t cut = b.begin + 1;
    for (std::size_t i = b.begin; i + 1 < b.end; ++i) {
      run += all[i].n;
      cut = i + 1;
      if (2 * run >= total) break;
    }
    Box lower{b.begin, cut}, upper{cut, b.end};
    measure(lower);
    measure(upper);
    *widest = lower;
    list.push_back(upper);
  }
  std::vector<QRgb> out;
  for (const Box& b : list) {
    long long r = 0, g = 0, bl = 0, n = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) {
      r += static_cast<long long>(qRed(all[i].c)) * all[i].n;
      g += static_cast<long long>(qGreen(all[i].c)) * all[i].n;
      bl += static_cast<long long>(qBlue(all[i].c)) * all[i].n;
      n += all[i].n;
    }
    out.push_back(qRgb(static_cast<int>((r + n / 2) / n), static_cast<int>((g + n / 2) / n),
                       static_cast<int>((bl + n / 2) / n)));
  }
  return out;
}

int distance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

}  // namespace

QByteArray encodeGif(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();

  // Palette: index 0 is transparent when any pixel is.
  QHash<QRgb, int> counts;
  bool transparent = false;
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (qAlpha(line[x]) < 128)
        transparent = true;
      else
        ++counts[line[x] | 0xFF000000u];
    }
  }
  std::vector<QRgb> palette;
  if (transparent) palette.push_back(0xFF000000u);
  const int room = kColours - static_cast<int>(palette.size());
  if (counts.size() <= room) {
    // Few enough colours: every one kept exactly.
    std::vector<QRgb> exact(counts.keyBegin(), counts.keyEnd());
    std::sort(exact.begin(), exact.end());
    palette.insert(palette.end(), exact.begin(), exact.end());
  } else {
    for (QRgb c : medianCut(counts, room)) palette.push_back(c);
  }
  if (palette.empty()) palette.push_back(0xFF000000u);
  const int first = transparent ? 1 : 0;
  QHash<QRgb, std::uint8_t> indexOf;
  for (int i = first; i < static_cast<int>(palette.size()); ++i)
    indexOf.insert(palette[i], static_cast<std::uint8_t>(i));

  std::vector<std::uint8_t> indexes;
  indexes.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (qAlpha(line[x]) < 128) {
        indexes.push_back(0);
        continue;
      }
      const QRgb c = line[x] | 0xFF000000u;
      auto it = indexOf.constFind(c);
      if (it == indexOf.cend()) {
        int best = first, bestD = distance(c, palette[first]);
        for (int i = first + 1; i < static_cast<int>(palette.size()); ++i) {
          const int d = distance(c, palette[i]);
          if (d < bestD) best = i, bestD = d;
        }
        it = indexOf.insert(c, static_cast<std::uint8_t>(best));
      }
      indexes.push_back(it.value());
    }
  }

  QByteArray out("GIF89a");
  put16(out, w);
  put16(out, h);
  out.append(static_cast<char>(0xF7));  // global colour table of 256 entries, 8 bits per primary
  out.append('\0');                     // background colour index
  out.append('\0');                     // no aspect ratio
  for (int i = 0; i < kColours; ++i) {
    const QRgb c = i < static_cast<int>(palette.size()) ? palette[i] : 0xFF000000u;
    out.append(static_cast<char>(qRed(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qBlue(c)));
  }
  if (transparent) {
    const char gce[] = {'\x21', '\xF9', '\x04', '\x01', '\0', '\0', '\0', '\0'};  // index 0 transparent
    out.append(gce, sizeof gce);
  }
  out.append('\x2C');
  put16(out, 0);
  put16(out, 0);
  put16(out, w);
  put16(out, h);
  out.append('\0');  // no local colour table, not interlaced
  lzw(indexes, out);
  out.append('\x3B');
  return out;
}

bool writeGif(const QImage& image, const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = encodeGif(image);
  return f.write(bytes) == bytes.size();
}

}  // namespace qmv::pictures
