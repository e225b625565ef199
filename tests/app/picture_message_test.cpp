// The web view's picture messages: what differs is found to the pixel, and the rectangles of a
// change come out of their pictures as they were on the page, whatever their colours.

#include "web/picture_message.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "app_support.h"
#include "web_support.h"

namespace qmv::test {
namespace {

// A page of a flat ground, a gradient of far more colours than a palette holds, and text.
QImage samplePage() {
  ensureApplication();  // for the text's font
  QImage page(320, 200, QImage::Format_RGB32);
  page.fill(QColor(0, 128, 128));
  for (int y = 100; y < 160; ++y)
    for (int x = 0; x < 200; ++x) page.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
  QPainter p(&page);
  p.setPen(Qt::white);
  p.drawText(QRect(10, 10, 200, 30), Qt::AlignLeft, QStringLiteral("Kühlwasser 1234"));
  p.fillRect(QRect(250, 20, 40, 40), Qt::yellow);
  return page;
}

TEST(PictureMessage, FindsWhatDiffersToThePixel) {
  const QImage before = samplePage();
  QImage now = before;
  now.setPixel(30, 12, qRgb(1, 2, 3));
  now.setPixel(40, 14, qRgb(1, 2, 3));   // a band with the first: rows close together join
  now.setPixel(100, 90, qRgb(1, 2, 3));  // far below: a band of its own
  const QRect area(0, 0, 320, 120);
  std::vector<QRect> parts;
  panel::appendDiffering(before.copy(area), now, area, parts);
  EXPECT_EQ(parts, (std::vector<QRect>{QRect(30, 12, 11, 3), QRect(100, 90, 1, 1)}));
  parts.clear();
  panel::appendDiffering(before.copy(area), before, area, parts);
  EXPECT_TRUE(parts.empty());
  // Within an area that does not start at the origin.
  const QRect inner(20, 10, 100, 100);
  panel::appendDiffering(before.copy(inner), now, inner, parts);
  EXPECT_EQ(parts, (std::vector<QRect>{QRect(30, 12, 11, 3), QRect(100, 90, 1, 1)}));
}

TEST(PictureMessage, ComposesToThePageWhateverItsColours) {
  const QImage page = samplePage();
  // Flat, text, many colours, and one across the gradient's edge.
  const std::vector<QRect> parts{QRect(250, 20, 40, 40), QRect(10, 10, 150, 20), QRect(0, 100, 200, 30),
                                 QRect(150, 130, 100, 40), QRect(300, 190, 20, 10)};
  const QByteArray m = panel::changesMessage(page, parts);
  const std::optional<PictureMessage> read = readPictureMessage(m);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->whole);
  EXPECT_EQ(read->page, page.size());
  ASSERT_EQ(read->rects.size(), parts.size());
  for (std::size_t i = 0; i < read->rects.size(); ++i)
    EXPECT_TRUE(read->images[i] == page.copy(read->rects[i])) << i;
  QImage composed(page.size(), QImage::Format_RGB32);
  composed.fill(Qt::black);
  ASSERT_TRUE(composePicture(composed, m));
  for (const QRect& r : parts) EXPECT_TRUE(composed.copy(r) == page.copy(r));

  const QByteArray whole = panel::wholePageMessage(page.size(), panel::pngOf(page));
  QImage fresh;
  ASSERT_TRUE(composePicture(fresh, whole));
  EXPECT_TRUE(fresh == page);
}

TEST(PictureMessage, APngIsLosslessWithAPaletteAndWithout) {
  QImage few(64, 8, QImage::Format_RGB32);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 8; ++y) few.setPixel(x, y, qRgb(x * 4, 255 - x, 7));
  QImage many(64, 8, QImage::Format_RGB32);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 8; ++y) many.setPixel(x, y, qRgb(x * 4, y * 30, x ^ y));
  for (const QImage* image : {&few, &many})
    EXPECT_TRUE(QImage::fromData(panel::pngOf(*image), "PNG").convertToFormat(QImage::Format_RGB32) ==
                *image);
  EXPECT_EQ(QImage::fromData(panel::pngOf(few), "PNG").format(), QImage::Format_Indexed8) << "no palette";
}

}  // namespace
}  // namespace qmv::test
