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

int distance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

}  // namespace

QByteArray encodeGif(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();

  // Palette: the most frequent opaque colours; index 0 is transparent when any pixel is.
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
  std::vector<std::pair<int, QRgb>> byCount;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) byCount.emplace_back(it.value(), it.key());
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<QRgb> palette;
  if (transparent) palette.push_back(0xFF000000u);
  for (const auto& [n, c] : byCount) {
    if (static_cast<int>(palette.size()) == kColours) break;
    palette.push_back(c);
  }
  if (palette.empty()) palette.push_back(0xFF000000u);
  const int first = transparent ? 1 : 0;
  QHash<QRgb, std::uint8_t> indexOf;
  for (int i = first; i < static_cast<int>(palette.size()); ++i) indexOf.insert(palette[i], static_cast<std::uint8_t>(i));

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
