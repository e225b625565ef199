/*
 * Encodes images as GIF, reads them back through Qt's GIF reader and compares the pixels. Small
 * made-up images cover exact palettes, transparency and approximated colours; the generated
 * pictures then go through the same round trip, each held to exact or near colours by how many it
 * has. A pixel counts as transparent below alpha 128 and comes back fully opaque from there on.
 */
#include "gif_encoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <cstdlib>

#include "app_support.h"
#include "picture_set.h"

// What the pictures need from the GIF writer, read back as the panel reads them (QImageReader).

namespace qmv::test {
namespace {

// If the bytes cannot be read, the result is a null image, which the callers' size checks catch.
// ARGB32 gives all comparisons one pixel format, with alpha.
QImage decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  return reader.read().convertToFormat(QImage::Format_ARGB32);
}

struct Case {
  const char* name;
  int width, height;
  int colours;  // distinct colours drawn; up to 256 must come back exactly
};

class GifRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(GifRoundTrip, DecodesToTheSamePixels) {
  ensureApplication();
  const Case& c = GetParam();
  QImage img(c.width, c.height, QImage::Format_ARGB32);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const int k = (x * 7 + y * 13 + (x * y) % 5) % c.colours;
      // The factor 37 is odd, so k * 37 modulo 256 differs for every k below 256, and the red
      // value alone keeps the colours distinct: k = 1 gives 37, 91, 53 and k = 2 gives 74, 182,
      // 106.
      img.setPixel(x, y, qRgb((k * 37) & 0xFF, (k * 91) & 0xFF, (k * 53 + k / 7) & 0xFF));
    }
  const QByteArray bytes = pictures::encodeGif(img);
  ASSERT_TRUE(bytes.startsWith("GIF89a"));
  const QImage back = decode(bytes);
  ASSERT_EQ(back.size(), img.size());
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) ASSERT_EQ(back.pixel(x, y), img.pixel(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Images, GifRoundTrip,
                         ::testing::Values(Case{"one_pixel", 1, 1, 1}, Case{"two_colours", 17, 5, 2},
                                           Case{"key_sized", 44, 44, 60},
                                           Case{"full_palette", 300, 211, 256}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifEncoder, TransparentPixelsStayTransparentBesideExactColours) {
  ensureApplication();
  // 255 opaque colours and transparency: the palette is full, and each colour still exact.
  QImage img(255, 3, QImage::Format_ARGB32);
  for (int x = 0; x < 255; ++x) {
    img.setPixel(x, 0, qRgb(x, 255 - x, (x * 7) & 0xFF));
    img.setPixel(x, 1, qRgba(x, x, x, 127));                     // below one half: transparent
    img.setPixel(x, 2, qRgba(x, 255 - x, (x * 7) & 0xFF, 128));  // at one half: opaque, its colour kept
  }
  const QImage back = decode(pictures::encodeGif(img));
  ASSERT_EQ(back.size(), img.size());
  for (int x = 0; x < 255; ++x) {
    EXPECT_EQ(back.pixel(x, 0), img.pixel(x, 0)) << x;
    EXPECT_EQ(qAlpha(back.pixel(x, 1)), 0) << x;
    // Compared with row 0 and not with row 2 of the source, whose alpha is 128: the colour is kept
    // but comes back fully opaque.
    EXPECT_EQ(back.pixel(x, 2), img.pixel(x, 0)) << x;
  }

  // An image without a single opaque pixel, so there is no colour to build a palette from.
  QImage clear(3, 2, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const QImage none = decode(pictures::encodeGif(clear));
  ASSERT_EQ(none.size(), clear.size());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(qAlpha(none.pixel(x, y)), 0) << x << "," << y;
}

TEST(GifEncoder, MoreColoursThanThePaletteAreWrittenNearTheirOwn) {
  ensureApplication();
  // 1023 colours over a gradient, and one transparent pixel.
  QImage img(256, 4, QImage::Format_ARGB32);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 4; ++y) img.setPixel(x, y, qRgb(x, y * 60, 255 - x));
  // This replaces one of the 256 * 4 = 1024 gradient colours, which leaves 1023.
  img.setPixel(0, 0, qRgba(0, 0, 0, 0));
  const QImage back = decode(pictures::encodeGif(img));
  ASSERT_EQ(back.size(), img.size());
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 4; ++y) {
      if (x == 0 && y == 0) continue;
      const QRgb a = img.pixel(x, y), b = back.pixel(x, y);
      ASSERT_EQ(qAlpha(b), 255) << x << "," << y;
      // The differences of the three channels are added up, so 24 allows, for example, 8 in each.
      EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)),
                24)
          << x << "," << y;
    }
}

// The generated pictures: drawn with antialiasing and half-transparent edges, a few hundred colours
// on the footer keys.
TEST(GifEncoder, EveryGifPictureReadsBackAsDrawn) {
  ensureApplication();
  int pictures = 0, quantised = 0;
  for (const pictures::PictureFile& f : pictures::allPictures()) {
    if (!f.relativePath.endsWith(QLatin1String(".gif"))) continue;
    SCOPED_TRACE(f.relativePath.toStdString());
    ++pictures;
    const QImage img = f.image.convertToFormat(QImage::Format_ARGB32);
    const QImage back = decode(pictures::encodeGif(f.image));
    ASSERT_EQ(back.size(), img.size());
    QSet<QRgb> colours;
    long long total = 0, opaque = 0;
    int worst = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb a = img.pixel(x, y), b = back.pixel(x, y);
        if (qAlpha(a) < 128) {
          ASSERT_EQ(qAlpha(b), 0) << x << "," << y;
          continue;
        }
        ASSERT_EQ(qAlpha(b), 255) << x << "," << y;
        // Alpha is set to full so that one colour drawn with alpha 128 and with 255 counts once.
        colours.insert(a | 0xFF000000u);
        const int d =
            std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        worst = std::max(worst, d);
        total += d;
        ++opaque;
      }
    // Beside one palette entry for transparency, 255 colours still fit exactly. Above that the
    // worst pixel may be off by 30 and the average by 5: 1000 opaque pixels may add up to 5000.
    if (colours.size() <= 255) {
      EXPECT_EQ(worst, 0);
    } else {
      ++quantised;
      EXPECT_LE(worst, 30);
      EXPECT_LE(total, 5 * opaque);
    }
  }
  EXPECT_GT(pictures, 0);
  EXPECT_GT(quantised, 0);  // both ways of building the palette are taken
}

TEST(GifEncoder, NoImageGivesNoFile) {
  ensureApplication();
  EXPECT_TRUE(pictures::encodeGif(QImage()).isEmpty());
  // GIF keeps width and height in 16 bits each, so 65535 is the largest and 65536 cannot be
  // written.
  EXPECT_TRUE(pictures::encodeGif(QImage(65536, 1, QImage::Format_ARGB32)).isEmpty());
}

}  // namespace
}  // namespace qmv::test
