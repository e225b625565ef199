#include "gif_encoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "app_support.h"

namespace qmv::test {
namespace {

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
  // A pattern that repeats seldom, so the string table fills and restarts on the larger images.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const int k = (x * 7 + y * 13 + (x * y) % 5) % c.colours;
      img.setPixel(x, y, qRgb((k * 37) & 0xFF, (k * 91) & 0xFF, (k * 53 + k / 7) & 0xFF));
    }
  const QImage back = decode(pictures::encodeGif(img));
  ASSERT_FALSE(back.isNull());
  ASSERT_EQ(back.size(), img.size());
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) ASSERT_EQ(back.pixel(x, y), img.pixel(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Images, GifRoundTrip,
                         ::testing::Values(Case{"one_pixel", 1, 1, 1}, Case{"two_colours", 17, 5, 2},
                                           Case{"key_sized", 44, 44, 60}, Case{"full_palette", 300, 211, 256},
                                           Case{"odd_width_many_codes", 513, 97, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifEncoder, MoreColoursThanThePaletteMapToTheNearest) {
  ensureApplication();
  QImage img(256, 4, QImage::Format_ARGB32);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 4; ++y) img.setPixel(x, y, qRgb(x, y * 60, 255 - x));
  const QImage back = decode(pictures::encodeGif(img));
  ASSERT_EQ(back.size(), img.size());
  for (int x = 0; x < 256; x += 15)
    for (int y = 0; y < 4; ++y) {
      const QRgb a = img.pixel(x, y), b = back.pixel(x, y);
      EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)),
                24)
          << x << "," << y;
    }
}

TEST(GifEncoder, TransparentPixelsStayTransparent) {
  ensureApplication();
  QImage img(8, 8, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  img.setPixel(3, 4, qRgb(200, 10, 10));
  const QImage back = decode(pictures::encodeGif(img));
  ASSERT_EQ(back.size(), img.size());
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
  EXPECT_EQ(back.pixel(3, 4), qRgb(200, 10, 10));
}

}  // namespace
}  // namespace qmv::test
