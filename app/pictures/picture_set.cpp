/*
 * Draws the pictures of a panel project in code and writes them as GIF and BMP files for the
 * screen widths 800, 1024 and 1280. tableGeometry() turns design measures in twips into whole
 * pixels, and backgroundPicture() lays its frame, column lines and scale on them. Key symbols are
 * drawn on a canvas of 100 by 100 units and scaled to the key, while footer pictures take their
 * measures from the screen's scale. allPictures() collects everything in memory with its relative
 * path; writeAll() then stores the files one by one and stops at the first failure.
 */
#include "picture_set.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "gif_encoder.h"

// Sections: geometry, key pictures, background pictures, footer pictures, the whole set.

namespace qmv::pictures {

namespace {

// Twips per pixel: the geometry divides by it, so 435 twips are 29 pixels at full scale.
constexpr double kTwips = 15;
// Serves both as the folder and as the start of the file names of key and background pictures.
const QString kOcx = QStringLiteral("QMV_VazezeDur");

double scaleY(int res) { return res == 800 ? 600.0 / 1024 : res == 1024 ? 768.0 / 1024 : 1.0; }

// At least 6 pixels, so a small picture still gets a valid font size.
QFont font(double pixels, bool bold = true) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(std::max(6, static_cast<int>(std::lround(pixels))));
  f.setBold(bold);
  return f;
}

}  // namespace

// --- geometry -------------------------------------------------------------------------------------

int TableGeometry::x(double largeTwips, double smallTwips) const {
  // The small screen has its own design measures and is not scaled: a left edge given as 240 and
  // 135 lands on 9 here, on 16 at 1280 and on 12 at 1024 (12.8 rounded down).
  if (resolution == 800) return static_cast<int>(std::floor(smallTwips / kTwips));
  // The large table follows the screen's width below 1280, snapped down to whole pixels.
  return static_cast<int>(std::floor(largeTwips * scaleX / kTwips + 1e-9));
}

int TableGeometry::y(double designTwips) const {
  // The tiny addend keeps a product that lands a hair below a whole pixel from losing that pixel
  // to the floor.
  return static_cast<int>(std::floor(designTwips * scaleY / kTwips + 1e-9));
}

TableGeometry tableGeometry(int resolution) {
  TableGeometry g{};
  g.resolution = resolution;
  g.scaleX = resolution / 1280.0;
  g.scaleY = scaleY(resolution);
  g.lineWidth = resolution == 800 ? 1 : 2;
  // The mark keys: key 1 scaled from its design place, each next one 3 pixels below the last.
  g.rowHeight = g.y(435);
  // Each row is placed from the one before in whole pixels, so the spacing is the same all the way
  // down. At 1280 the first row is at 294 and the step is 29 + 3 = 32, which puts the last at 870
  // and the table's bottom at 900. Scaling each row by itself would make the gaps uneven.
  g.rowTop[0] = g.y(4425 - 15);
  for (int i = 1; i < 19; ++i) g.rowTop[i] = g.rowTop[i - 1] + g.rowHeight + 3;
  g.tableTop = g.rowTop[0] - 1;
  g.tableBottom = g.rowTop[18] + g.rowHeight + 1;
  return g;
}

// --- key pictures ---------------------------------------------------------------------------------

namespace {

const QColor kInk(20, 20, 20);

// Round caps and joins reach half the pen's width beyond the given points, which the symbols'
// coordinates must leave room for.
QPen ink(double w) { return QPen(kInk, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void magnifier(QPainter& p, bool plus) {
  p.setPen(ink(7));
  p.setBrush(QColor(220, 240, 255));
  p.drawEllipse(QPointF(42, 42), 24, 24);
  p.setPen(QPen(kInk, 12, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(60, 60), QPointF(84, 84));
  // Flat caps end the sign's strokes exactly at 29 and 55, well inside the lens, which spans 18 to
  // 66.
  p.setPen(QPen(kInk, 7, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(29, 42), QPointF(55, 42));
  if (plus) p.drawLine(QPointF(42, 29), QPointF(42, 55));
}

void downArrow(QPainter& p, double x) {
  p.setPen(ink(6));
  // The shaft ends at 80, inside the head that runs from 68 to 86, so no gap shows between them.
  p.drawLine(QPointF(x, 18), QPointF(x, 80));
  QPainterPath head;
  head.moveTo(x - 10, 68);
  head.lineTo(x + 10, 68);
  head.lineTo(x, 86);
  head.closeSubpath();
  p.fillPath(head, kInk);
}

void alarmBell(QPainter& p) {
  QPainterPath bell;
  bell.moveTo(50, 14);
  bell.cubicTo(28, 14, 26, 38, 26, 52);
  bell.lineTo(18, 70);
  bell.lineTo(82, 70);
  bell.lineTo(74, 52);
  bell.cubicTo(74, 38, 72, 14, 50, 14);
  p.setPen(ink(5));
  p.setBrush(QColor(230, 30, 30));
  p.drawPath(bell);
  // Clapper and knob are drawn after the bell, so they cover its outline where they touch it.
  p.setBrush(kInk);
  p.drawEllipse(QPointF(50, 80), 8, 8);
  p.drawEllipse(QPointF(50, 12), 5, 5);
}

void warningSign(QPainter& p) {
  QPainterPath tri;
  tri.moveTo(50, 10);
  tri.lineTo(92, 86);
  tri.lineTo(8, 86);
  tri.closeSubpath();
  p.setPen(ink(6));
  p.setBrush(QColor(255, 210, 0));
  p.drawPath(tri);
  p.setPen(QPen(kInk, 10, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(50, 36), QPointF(50, 60));
  // A point drawn with the round pen of width 10 becomes the dot of the exclamation mark.
  p.drawPoint(QPointF(50, 74));
}

void rejectBin(QPainter& p) {
  p.setPen(ink(5));
  p.setBrush(QColor(150, 150, 160));
  QPainterPath bin;
  bin.moveTo(24, 30);
  bin.lineTo(76, 30);
  bin.lineTo(70, 88);
  bin.lineTo(30, 88);
  bin.closeSubpath();
  p.drawPath(bin);
  p.drawRect(QRectF(18, 20, 64, 10));
  p.drawLine(QPointF(40, 20), QPointF(42, 12));
  p.drawLine(QPointF(42, 12), QPointF(58, 12));
  p.drawLine(QPointF(58, 12), QPointF(60, 20));
  // The red cross comes last, so it lies over the bin's body.
  p.setPen(QPen(QColor(220, 20, 20), 7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(38, 44), QPointF(62, 76));
  p.drawLine(QPointF(62, 44), QPointF(38, 76));
}

// The sort by duration: a clock and a falling arrow.
void clockAndArrow(QPainter& p) {
  p.setPen(ink(5));
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(38, 50), 28, 28);
  p.drawLine(QPointF(38, 50), QPointF(38, 30));
  p.drawLine(QPointF(38, 50), QPointF(52, 58));
  // At 82 the arrow's head spans 72 to 92, clear of the clock, whose circle ends at 66.
  downArrow(p, 82);
}

// The sort by count: bars falling in length and a falling arrow.
void barsAndArrow(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // The bars are 56, 43, 30 and 17 units long; the longest ends at 66 and leaves the right side to
  // the arrow.
  for (int i = 0; i < 4; ++i) p.drawRect(QRectF(10, 16 + i * 19, 56 - i * 13, 12));
  downArrow(p, 82);
}

void pin(QPainter& p) {
  p.setPen(ink(5));
  p.setBrush(QColor(220, 30, 30));
  p.drawEllipse(QPointF(50, 30), 20, 20);
  p.setPen(QPen(kInk, 8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(50, 50), QPointF(50, 90));
}

// The archive key: a box with "...".
void archiveBox(QPainter& p) {
  p.setPen(ink(5));
  p.setBrush(QColor(200, 160, 100));
  p.drawRect(QRectF(14, 34, 72, 52));
  // The lid reaches down to 36 and so covers the top edge of the box, which starts at 34.
  p.drawRect(QRectF(8, 20, 84, 16));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(32 + i * 18, 62), 6, 6);
}

// A Key without a case here would draw nothing and give a fully transparent picture.
void drawKey(QPainter& p, Key key) {
  switch (key) {
    case Key::Status:
      return alarmBell(p);
    case Key::Warning:
      return warningSign(p);
    case Key::Reject:
      return rejectBin(p);
    case Key::ZoomPl:
      return magnifier(p, true);
    case Key::ZoomMi:
      return magnifier(p, false);
    case Key::Sort1:
      return clockAndArrow(p);
    case Key::Sort2:
      return barsAndArrow(p);
    case Key::Mark:
      return pin(p);
    case Key::More:
      return archiveBox(p);
  }
}

}  // namespace

QImage keyPicture(Key key, int resolution) {
  // About 44 pixels at 1280, the size of a key; the mark key of a table row is smaller.
  const double size = (key == Key::Mark ? 26.0 : 44.0) * resolution / 1280.0;
  // Rounded to the nearest pixel: 44, 35 and 28 for a normal key at 1280, 1024 and 800, and 26, 21
  // and 16 for the mark key.
  const int px = std::max(8, static_cast<int>(std::lround(size)));
  QImage img(px, px, QImage::Format_ARGB32);
  // The GIF writer makes pixels with alpha below 128 transparent and the others opaque, so the
  // smoothed edges become hard in the file.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 100 x 100 canvas with a margin, so the key's bevel stays free.
  const double margin = px * 0.1;
  // The shift must come before the scaling, since the margin is in pixels: a 44 pixel key moves by
  // 4.4, then 100 units fill the remaining 35.2.
  p.translate(margin, margin);
  p.scale((px - 2 * margin) / 100.0, (px - 2 * margin) / 100.0);
  drawKey(p, key);
  return img;
}

// --- background pictures --------------------------------------------------------------------------

namespace {

struct Span {
  int left, right;  // pixels, right exclusive
};

// Left edge and width are rounded down separately, so the right edge can fall a pixel short of the
// scaled sum. At 1024 the first column gets 12 + 66 = 78, where 1485 twips taken at once would
// give 79.
Span span(const TableGeometry& g, double largeLeft, double largeWidth, double smallLeft, double smallWidth) {
  const int l = g.x(largeLeft, smallLeft);
  return {l, l + g.x(largeWidth, smallWidth)};
}

}  // namespace

// Any mode other than 1 and 2 gets the third column layout. The scheme changes only the two
// colours, not a single position.
QImage backgroundPicture(int mode, bool hScheme, int resolution) {
  const TableGeometry g = tableGeometry(resolution);
  const int width = resolution, height = resolution == 800 ? 600 : resolution == 1024 ? 768 : 1024;
  QImage img(width, height, QImage::Format_RGB888);
  const QColor back = hScheme ? QColor(170, 170, 170) : QColor(0, 128, 128);
  const QColor line = hScheme ? QColor(64, 64, 64) : QColor(224, 255, 255);
  img.fill(back);
  QPainter p(&img);

  // Columns: number and designation from the stripes behind them, then the bar area and the value
  // columns of the mode. Their titles are no part of the picture: the panel writes them over it in
  // the operator's language.
  std::vector<Span> cols;
  // The columns must be added from left to right, since each dividing line is placed between a
  // column and the one before it.
  cols.push_back(span(g, 240, 1245, 135, 780));
  cols.push_back(span(g, 1575, 6555, 960, 4080));
  const Span bar = span(g, 8225, 5010, 5085, 3165);
  cols.push_back(bar);
  if (mode == 1) {
    cols.push_back(span(g, 13380, 825, 8340, 525));
    cols.push_back(span(g, 14400, 1485, 8985, 930));
    cols.push_back(span(g, 16080, 615, 10050, 390));
    cols.push_back(span(g, 16890, 1245, 10560, 795));
  } else if (mode == 2) {
    cols.push_back(span(g, 13380, 1275, 8340, 810));
    cols.push_back(span(g, 14850, 1485, 9270, 930));
  } else {
    cols.push_back(span(g, 13380, 1275, 8340, 810));
    cols.push_back(span(g, 14850, 1275, 9270, 810));
  }

  // The frame reaches from before the first stripe to the end of the last one (the scroll bar).
  const int frameLeft = std::max(0, g.x(240, 135) - 3 * g.lineWidth);
  const int frameRight = g.x(16830 + 1320, 10515 + 870);
  const int lw = g.lineWidth;
  // The horizontal lines lie just outside the table, at 1280 on rows 291 and 292 above and 900 and
  // 901 below. The vertical ones are longer by both line widths, so the corners close.
  p.fillRect(QRect(frameLeft, g.tableTop - lw, frameRight - frameLeft, lw), line);
  p.fillRect(QRect(frameLeft, g.tableBottom, frameRight - frameLeft, lw), line);
  p.fillRect(QRect(frameLeft, g.tableTop - lw, lw, g.tableBottom - g.tableTop + 2 * lw), line);
  p.fillRect(QRect(frameRight - lw, g.tableTop - lw, lw, g.tableBottom - g.tableTop + 2 * lw), line);
  for (std::size_t i = 1; i < cols.size(); ++i) {
    // The line goes in the middle of the gap: at 1280 the first column ends at 99 and the next
    // starts at 105, so the middle is 102 and the line fills pixels 101 and 102.
    const int mid = (cols[i - 1].right + cols[i].left) / 2;
    p.fillRect(QRect(mid - lw / 2, g.tableTop, lw, g.tableBottom - g.tableTop), line);
  }

  // The scale area: a baseline over the bar area with ticks where the captions stand.
  const int tickH = std::max(3, g.y(90));
  // One pixel row above the frame, so baseline and frame do not merge; the ticks grow upwards from
  // it.
  const int baseY = g.tableTop - lw - 1;
  p.fillRect(QRect(bar.left, baseY, bar.right - bar.left, 1), line);
  // Mode 3 divides the scale in two and so has three ticks, the other modes in three with four
  // ticks.
  const int parts = mode == 3 ? 2 : 3;
  for (int k = 0; k <= parts; ++k) {
    // The 1 is taken off so that the last tick falls on the bar area's last pixel, not behind it.
    // At 1280 the area runs from 548 up to but not including 882, which puts the four ticks at
    // 548, 659, 770 and 881.
    const int x = bar.left + (bar.right - bar.left - 1) * k / parts;
    p.fillRect(QRect(x, baseY - tickH + 1, 1, tickH), line);
  }
  return img;
}

// --- footer pictures ------------------------------------------------------------------------------

QImage footerPicture(const QString& caption, const QString& symbol, int resolution, bool exit) {
  const double sx = resolution / 1280.0, sy = scaleY(resolution);
  const int w = std::max(16, static_cast<int>(std::lround(104 * sx)));
  const int h = std::max(16, static_cast<int>(std::lround(96 * sy)));
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Set in by one pixel, so the outline, 1.5 wide, is not cut off at the picture's edge.
  const QRectF face(1, 1, w - 2, h - 2);
  QLinearGradient grad(face.topLeft(), face.bottomLeft());
  const QColor top = exit ? QColor(235, 90, 80) : QColor(236, 236, 236);
  const QColor bottom = exit ? QColor(170, 30, 30) : QColor(170, 170, 176);
  grad.setColorAt(0, top);
  grad.setColorAt(1, bottom);
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(grad);
  p.drawRoundedRect(face, h * 0.12, h * 0.12);
  if (caption.isEmpty() && symbol.isEmpty()) return img;
  const QColor inkColour = exit ? QColor(255, 255, 255) : QColor(20, 20, 20);
  p.setPen(inkColour);
  p.setFont(font(h * 0.42));
  p.drawText(QRectF(0, h * 0.06, w, h * 0.58), Qt::AlignCenter, symbol);
  // Long captions get a smaller font. At 1280 the picture is 104 by 96: "Help" takes the height's
  // limit of 19.2, while the ten letters of "Statistics" allow only 166.4 / 10 = 16.64, rounded to
  // 17. Counting at least six letters keeps the width's limit moderate for short words.
  p.setFont(font(std::min(h * 0.2, w * 1.6 / std::max<qsizetype>(6, caption.size()))));
  p.drawText(QRectF(2, h * 0.62, w - 4, h * 0.32), Qt::AlignCenter, caption);
  return img;
}

// --- the whole set --------------------------------------------------------------------------------

std::vector<PictureFile> allPictures() {
  struct KeyName {
    Key key;
    const char* suffix;
  };
  // The last suffix has no leading underscore, so its file is QMV_VazezeDurMore_800.gif where the
  // others read like QMV_VazezeDur_Mark_800.gif.
  const KeyName keys[] = {{Key::Status, "_Status_"}, {Key::Warning, "_Warning_"}, {Key::Reject, "_Reject_"},
                          {Key::ZoomPl, "_ZoomPl_"}, {Key::ZoomMi, "_ZoomMi_"},   {Key::Sort1, "_Sort1_"},
                          {Key::Sort2, "_Sort2_"},   {Key::Mark, "_Mark_"},       {Key::More, "More_"}};
  struct FooterName {
    const char* file;
    const char* caption;
    const char* symbol;
  };
  const FooterName footers[] = {{"F_Help", "Help", "?"},
                                {"F_Print", "Print", "\u25A4"},
                                {"F_Service", "Service", "\u2692"},
                                {"F_Statistics", "Statistics", "\u2261"},
                                {"F_Settings", "Settings", "\u2699"},
                                {"F_Tools", "Tools", "\u2692"},
                                {"F_Info", "Info", "i"},
                                {"F_Alarms", "Alarms", "\u26A0"},
                                {"F_Machine", "Machine", "\u2638"},
                                {"F_Home", "Home", "\u2302"}};

  std::vector<PictureFile> out;
  // Each width yields 29 pictures: 9 keys, 6 backgrounds, the blank key, the exit key, 2 machine
  // symbols and 10 footer keys. A background's name joins scheme, mode and width, as in
  // QMV_VazezeDur_H_S_1280.bmp for mode 1.
  for (int res : {800, 1024, 1280}) {
    const QString r = QString::number(res);
    for (const KeyName& k : keys)
      out.push_back({kOcx + "/" + kOcx + k.suffix + r + ".gif", keyPicture(k.key, res)});
    const char* modes[] = {"S", "W", "R"};
    for (int m = 1; m <= 3; ++m)
      for (bool h : {true, false})
        out.push_back({kOcx + "/" + kOcx + (h ? "_H_" : "_F_") + modes[m - 1] + "_" + r + ".bmp",
                       backgroundPicture(m, h, res)});
    out.push_back({"Standard/empty_" + r + ".gif", footerPicture(QString(), QString(), res)});
    out.push_back({"Standard/F_Exit_" + r + ".gif",
                   footerPicture(QStringLiteral("Exit"), QStringLiteral("\u2192"), res, true)});
    for (const char* m : {"M1", "M2"})
      out.push_back({"Standard/Machinesymbol_" + QString(m) + "_" + r + ".gif",
                     footerPicture(QStringLiteral("Machine"), QString(m), res)});
    for (const FooterName& f : footers)
      out.push_back({"Standard/" + QString(f.file) + "_" + r + ".gif",
                     footerPicture(QString::fromUtf8(f.caption), QString::fromUtf8(f.symbol), res)});
  }
  return out;
}

// Files written before a failure stay in place. The error text is set only when the caller passed
// a place for it.
bool writeAll(const QString& projectRoot, QString* error) {
  for (const PictureFile& f : allPictures()) {
    const QString path = QDir(projectRoot).filePath(f.relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
      if (error) *error = "cannot create the folder of " + path;
      return false;
    }
    // Written beside and renamed over, so a running panel never reads half a picture.
    const QString temp = path + ".part";
    // The temporary name ends in .part, so the encoder is chosen by the final name and the BMP
    // format is named outright; QImage could not tell it from the file's ending.
    const bool ok =
        path.endsWith(QLatin1String(".gif")) ? writeGif(f.image, temp) : f.image.save(temp, "BMP");
    // QFile::rename does not replace an existing file, so the old picture is removed first, and
    // only once the new one is completely written. On a failure the temporary file is cleared
    // away.
    if (!ok || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(temp, path)) {
      QFile::remove(temp);
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace qmv::pictures
