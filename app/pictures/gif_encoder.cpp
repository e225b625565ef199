#include "gif_encoder.h"

#include <gif_lib.h>

#include <QFile>
#include <QHash>
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace qmv::pictures {

namespace {

constexpr int kMaxColours = 256;
constexpr int kMaxSide = 65535;

bool isTransparent(QRgb c) { return qAlpha(c) < 128; }

GifColorType gifColour(int r, int g, int b) {
  return {static_cast<GifByteType>(r), static_cast<GifByteType>(g), static_cast<GifByteType>(b)};
}

// The picture as palette indexes, row by row; index 0 is the transparent colour when any pixel is
// transparent.
struct Indexed {
  std::vector<GifColorType> palette;
  std::vector<GifPixelType> pixels;
  bool transparent = false;
};

// More colours than the palette holds: giflib's median cut (of the colours reduced to 5 bits a
// channel) groups them into at most `size` entries; each entry is then the mean of the full colours
// of its pixels, so an entry keeps the low bits the grouping drops. Appends the entries to `palette`
// and returns each colour's index.
std::optional<std::vector<GifPixelType>> quantise(const std::vector<QRgb>& colours, int size,
                                                  std::vector<GifColorType>& palette) {
  const std::size_t n = colours.size();
  std::vector<GifByteType> r(n), g(n), b(n);
  for (std::size_t k = 0; k < n; ++k) {
    r[k] = static_cast<GifByteType>(qRed(colours[k]));
    g[k] = static_cast<GifByteType>(qGreen(colours[k]));
    b[k] = static_cast<GifByteType>(qBlue(colours[k]));
  }
  std::vector<GifPixelType> indexes(n);
  std::array<GifColorType, kMaxColours> map{};
  int count = size;
  if (GifQuantizeBuffer(static_cast<unsigned>(n), 1, &count, r.data(), g.data(), b.data(), indexes.data(),
                        map.data()) != GIF_OK)
    return std::nullopt;

  struct Sum {
    long long r = 0, g = 0, b = 0, n = 0;
  };
  std::vector<Sum> sums(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < n; ++k) {
    Sum& s = sums[indexes[k]];
    s.r += r[k], s.g += g[k], s.b += b[k], ++s.n;
  }
  const auto first = static_cast<GifPixelType>(palette.size());
  for (int i = 0; i < count; ++i) {
    const Sum& s = sums[static_cast<std::size_t>(i)];
    if (s.n == 0)
      palette.push_back(map[static_cast<std::size_t>(i)]);
    else
      palette.push_back(gifColour(static_cast<int>((s.r + s.n / 2) / s.n),
                                  static_cast<int>((s.g + s.n / 2) / s.n),
                                  static_cast<int>((s.b + s.n / 2) / s.n)));
  }
  for (GifPixelType& i : indexes) i = static_cast<GifPixelType>(i + first);
  return indexes;
}

std::optional<Indexed> indexed(const QImage& img) {
  const int w = img.width(), h = img.height();
  Indexed out;
  std::vector<QRgb> opaque;  // the opaque pixels' colours without their alpha, in pixel order
  opaque.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  QHash<QRgb, GifPixelType> distinct;
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (isTransparent(line[x])) {
        out.transparent = true;
      } else {
        opaque.push_back(line[x] | 0xFF000000u);
        distinct.insert(opaque.back(), 0);
      }
    }
  }
  if (out.transparent) out.palette.push_back(gifColour(0, 0, 0));
  const int room = kMaxColours - static_cast<int>(out.palette.size());

  std::vector<GifPixelType> opaqueIndexes;
  if (distinct.size() <= room) {
    // Few enough colours: every one kept exactly.
    std::vector<QRgb> colours(distinct.keyBegin(), distinct.keyEnd());
    std::sort(colours.begin(), colours.end());
    for (QRgb c : colours) {
      distinct[c] = static_cast<GifPixelType>(out.palette.size());
      out.palette.push_back(gifColour(qRed(c), qGreen(c), qBlue(c)));
    }
    opaqueIndexes.reserve(opaque.size());
    for (QRgb c : opaque) opaqueIndexes.push_back(distinct.value(c));
  } else {
    auto q = quantise(opaque, room, out.palette);
    if (!q) return std::nullopt;
    opaqueIndexes = std::move(*q);
  }

  out.pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  std::size_t k = 0;
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) out.pixels.push_back(isTransparent(line[x]) ? 0 : opaqueIndexes[k++]);
  }
  return out;
}

// giflib's encoder writes into the QByteArray given to EGifOpen.
int append(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
struct GifClose {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

}  // namespace

QByteArray encodeGif(const QImage& source) {
  if (source.isNull() || source.width() > kMaxSide || source.height() > kMaxSide) return {};
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  std::optional<Indexed> ix = indexed(img);
  if (!ix) return {};

  // A giflib colour table has a power of two entries, at least two; the rest stay black.
  const std::size_t entries = std::max<std::size_t>(2, std::bit_ceil(ix->palette.size()));
  ix->palette.resize(entries, gifColour(0, 0, 0));
  const std::unique_ptr<ColorMapObject, MapFree> map(
      GifMakeMapObject(static_cast<int>(entries), ix->palette.data()));
  if (!map) return {};

  QByteArray out;
  std::unique_ptr<GifFileType, GifClose> gif(EGifOpen(&out, append, nullptr));
  if (!gif) return {};
  EGifSetGifVersion(gif.get(), true);
  bool ok = EGifPutScreenDesc(gif.get(), w, h, 8, 0, map.get()) == GIF_OK;
  if (ok && ix->transparent) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = 0;
    gcb.TransparentColor = 0;
    GifByteType extension[4];
    const auto length = static_cast<int>(EGifGCBToExtension(&gcb, extension));
    ok = EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif.get(), 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y)
    ok = EGifPutLine(gif.get(), ix->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                     w) == GIF_OK;
  // Closing writes the trailer; it frees giflib's state whether or not a step failed.
  ok = EGifCloseFile(gif.release(), nullptr) == GIF_OK && ok;
  return ok ? out : QByteArray();
}

bool writeGif(const QImage& image, const QString& file) {
  const QByteArray bytes = encodeGif(image);
  if (bytes.isEmpty()) return false;
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

}  // namespace qmv::pictures
