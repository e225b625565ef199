/*
 * Draws the panel page with QPainter and notes, where asked, which rectangles can be pressed.
 * paint and paintArea walk the elements in order; element() saves the painter, sends the element
 * to the code for its kind and restores the painter. Properties are read through read(), so a
 * refused one falls back instead of stopping the page. What is drawn later adds its HitArea later,
 * so an area on top comes after those below it. The message box belongs to no element:
 * paintMessage draws it over the finished page. Footer pictures and greyed key pictures are cached
 * between drawings.
 */
#include "view/panel_painter.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QMap>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "host/panel_faults.h"
#include "host/qt_host.h"
#include "platform/fault.h"

// Sections: helpers, PanelPainter (page, dispatch), plain elements, keys, header, scroll bar,
// footer, shift-select dialog.

namespace qmv::panel {

using forms::Element;

namespace {

// --- helpers --------------------------------------------------------------------------------------

// Reading a property must never stop the drawing: a refused one is reported and gives the fallback.
template <typename F, typename T>
T read(F f, T fallback) {
  // The fallback's type T is also the result type, so what f returns is converted to it. Only a
  // Fault is caught; other exceptions leave the drawing.
  try {
    return f();
  } catch (const Fault& fault) {
    reportPanelFault("drawing", fault);
    return fallback;
  }
}

bool isVisible(const Element& e) {
  // An element whose visibility cannot be read is drawn rather than left out.
  return read([&] { return e.visible(); }, true);
}

// A colour of the element; `get` reads it from the element's face.
template <typename E, typename Get>
QColor colourOf(const E& e, Get get, forms::Colour fallback) {
  const forms::Colour c = read([&] { return (e.*get)(); }, fallback);
  return QColor(forms::red(c), forms::green(c), forms::blue(c));
}

// The inner call is qualified because the plain name would stop at this overload, which takes a
// PicturePtr. No picture gives a null image, which the callers test for.
QImage imageOf(const forms::PicturePtr& pic) { return pic ? panel::imageOf(*pic) : QImage(); }

forms::PicturePtr pictureOf(const Element& e) {
  return read([&] { return e.picture(); }, forms::PicturePtr());
}

// Draws `img` centred in `r`, shrunk (never enlarged) to fit.
void drawCentred(QPainter& p, const QRect& r, const QImage& img, double opacity = 1.0) {
  if (img.isNull() || r.width() <= 0 || r.height() <= 0) return;
  QSize s = img.size();
  // A 64 x 48 image in a 32 x 32 field becomes 32 x 24 and starts 4 pixels down; a smaller image
  // keeps its size and is just centred.
  if (s.width() > r.width() || s.height() > r.height()) s.scale(r.size(), Qt::KeepAspectRatio);
  const QRect target(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(),
                     s.height());
  p.save();
  p.setOpacity(opacity);
  p.setRenderHint(QPainter::SmoothPixmapTransform, s != img.size());
  p.drawImage(target, img);
  p.restore();
}

// Mirrored (on a right-to-left screen), "left" stands at the right.
Qt::Alignment alignment(forms::Alignment a, bool mirrored = false) {
  switch (a) {
    case forms::Alignment::Right:
      return mirrored ? Qt::AlignLeft : Qt::AlignRight;
    case forms::Alignment::Centre:
      return Qt::AlignHCenter;
    case forms::Alignment::Left:
      break;
  }
  return mirrored ? Qt::AlignRight : Qt::AlignLeft;
}

QFont fontOf(const forms::ConstFont& font, double points) {
  QFont f(PanelPainter::fontFamily(
      QString::fromStdString(read([&] { return font.name(); }, std::string("Lucida Sans Unicode")))));
  // Points at 96 dots per inch, the panel's design density.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 4.0 / 3.0))));
  const bool bold = read([&] { return font.bold(); }, false) ||
                    read([&] { return static_cast<int>(font.weight()); }, 400) >= 600;
  f.setBold(bold);
  return f;
}

// Draws `text` inside `r`: as it is when it fits; condensed when it is at most a tenth too wide
// (a figure in its narrow column, in a font wider than the design's); else cut at a whole letter
// with the font's ellipsis. Never cut mid-letter at the edge, never over the next column.
void drawFitted(QPainter& p, const QRect& r, int flags, const QString& text) {
  constexpr int kNarrowest = 90;  // per cent of the font's width
  const int advance = p.fontMetrics().horizontalAdvance(text);
  if (advance <= r.width()) return p.drawText(r, flags, text);
  // A text 100 pixels wide in a column of 92 passes (9000 <= 9200) and is tried at stretches of
  // 92, 90 and 88 per cent; in a column of 88 it fails (9000 > 8800) and goes to the ellipsis at
  // once. The step below kNarrowest makes up for rounded advances.
  if (advance * kNarrowest <= r.width() * 100) {
    QFont condensed = p.font();
    // Glyph advances are rounded to whole pixels: a step narrower may be needed.
    for (int stretch = r.width() * 100 / advance; stretch >= kNarrowest - 2; stretch -= 2) {
      condensed.setStretch(stretch);
      const QFontMetrics fm(condensed);
      if (fm.horizontalAdvance(text) <= r.width()) {
        p.save();
        p.setFont(condensed);
        p.drawText(r, flags, text);
        return p.restore();
      }
    }
  }
  p.drawText(r, flags, p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, r.width())));
}

double fontPoints(const forms::ConstFont& font) {
  return read([&] { return static_cast<double>(font.size()); }, 10.0);
}

// An arrow head centred in `r`, `size` of its width to each side.
void drawArrow(QPainter& p, const QRect& r, bool pointsUp, double size, const QColor& ink) {
  const QPointF c = QRectF(r).center();
  // Half the width of the head, and its full height: in a field 50 wide, a size of 0.28 gives a
  // head 28 wide and 14 high.
  const double s = r.width() * size;
  QPainterPath path;
  path.moveTo(c.x() - s, pointsUp ? c.y() + s / 2 : c.y() - s / 2);
  path.lineTo(c.x() + s, pointsUp ? c.y() + s / 2 : c.y() - s / 2);
  path.lineTo(c.x(), pointsUp ? c.y() - s / 2 : c.y() + s / 2);
  path.closeSubpath();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(path, ink);
  p.restore();
}

QFont uiFont(int pixelSize, bool bold = true) {
  QFont f(PanelPainter::fontFamily(QStringLiteral("Lucida Sans Unicode")));
  f.setPixelSize(std::max(1, pixelSize));
  f.setBold(bold);
  return f;
}

// Panel colours of the maker's components (header, scroll bar, footer, dialog).
const QColor kStrip(36, 48, 72);
const QColor kStripLine(90, 110, 150);
const QColor kNeutralFace(192, 192, 192);
const QColor kNeutralLight(223, 223, 223);
const QColor kNeutralHighlight(255, 255, 255);
const QColor kNeutralShadow(96, 96, 96);
// A marked row's key.
const QColor kMarkFace(255, 200, 0);
const QColor kMarkRim(40, 24, 0);

}  // namespace

void drawBevel(QPainter& p, const QRect& r, const QColor& face, const QColor& light, const QColor& highlight,
               const QColor& shadow, bool sunken, int bevel) {
  // The edges are rings from the outside in, the first in the strong colours, further ones in the
  // softer pair; sunken swaps the lit and the dark side. The loop also ends when the rings would
  // meet in a small rectangle. The bottom and right lines come last and so own the corners they
  // share with the top and left. The pen is left in an edge colour, so callers set theirs
  // afterwards.
  p.fillRect(r, sunken ? face.darker(112) : face);
  const QColor tl1 = sunken ? shadow : highlight, tl2 = sunken ? shadow.lighter(120) : light;
  const QColor br1 = sunken ? highlight : shadow, br2 = sunken ? light : shadow.lighter(130);
  for (int i = 0; i < bevel && 2 * i < std::min(r.width(), r.height()); ++i) {
    const QColor& tl = i == 0 ? tl1 : tl2;
    const QColor& br = i == 0 ? br1 : br2;
    const int x0 = r.left() + i, y0 = r.top() + i, x1 = r.right() - i, y1 = r.bottom() - i;
    p.setPen(tl);
    p.drawLine(x0, y0, x1, y0);
    p.drawLine(x0, y0, x0, y1);
    p.setPen(br);
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x1, y0, x1, y1);
  }
}

// --- PanelPainter ---------------------------------------------------------------------------------

PanelPainter::PanelPainter(const hmi::PathResolver& paths, float twipsPerPixel)
    : paths_(paths), twips_(twipsPerPixel) {}

// The answer for a name is kept for the life of the program and shared by all painters, so the
// font list is searched once per name. A font installed later is therefore not picked up for a
// name already asked.
QString PanelPainter::fontFamily(const QString& requested) {
  static QMap<QString, QString> chosen;
  auto it = chosen.find(requested);
  if (it != chosen.end()) return *it;
  const QString family = QFontDatabase::families().contains(requested, Qt::CaseInsensitive)
                             ? requested
                             : QStringLiteral("DejaVu Sans");
  chosen.insert(requested, family);
  return family;
}

// Left, top, width and height are rounded one by one, so the right edge follows from the rounded
// left and width and not from its own twips. At 15 twips per pixel, 100 twips give 7 pixels (6.67)
// and 110 also 7 (7.33). A refused figure counts as 0, and a width or height of 0 makes the
// rectangle empty.
QRect PanelPainter::pixels(const Element& e) const {
  auto px = [&](float (Element::*get)() const) {
    return static_cast<int>(std::lround(read([&] { return (e.*get)(); }, 0.0f) / twips_));
  };
  return QRect(px(&Element::left), px(&Element::top), px(&Element::width), px(&Element::height));
}

QSize PanelPainter::pageSize(const Elements& ui) const {
  const QRect r = pixels(ui.surface);
  return QSize(std::max(1, r.width()), std::max(1, r.height()));
}

void PanelPainter::paint(QPainter& p, const Elements& ui, const PaintContext& ctx,
                         std::vector<HitArea>* hits) {
  if (hits) hits->clear();
  ui.forEach([&](const Element& e) { element(p, e, ctx, hits); });
}

void PanelPainter::paintArea(QPainter& p, const Elements& ui, const PaintContext& ctx, const QRegion& area,
                             ElementHits& hits) {
  // hits runs parallel to the elements, one list each in forEach order, so the same hits must be
  // passed from one call to the next. An element that meets the area is drawn whole and its list
  // rebuilt, so the painter has to be clipped to the area beforehand. A visible element outside it
  // keeps the list from an earlier call; a hidden one loses its list, or its old place could still
  // be pressed.
  std::size_t k = 0;
  ui.forEach([&](const Element& e) {
    if (hits.size() <= k) hits.resize(k + 1);
    if (area.intersects(drawnArea(e, ctx.page))) {
      hits[k].clear();
      element(p, e, ctx, &hits[k]);
    } else if (!isVisible(e)) {
      hits[k].clear();
    }
    ++k;
  });
}

QRect PanelPainter::drawnArea(const Element& e, const QSize& page) const {
  if (!isVisible(e)) return {};
  // The dialog darkens the whole page; its own rectangle is just the anchor it is placed by, and
  // would be too small here.
  if (e.kind() == forms::Kind::Surface || e.kind() == forms::Kind::ShiftSelect)
    return QRect(QPoint(0, 0), page);
  return pixels(e);
}

void PanelPainter::element(QPainter& p, const Element& e, const PaintContext& ctx,
                           std::vector<HitArea>* hits) {
  if (!isVisible(e)) return;
  // Clip, font, pen and layout direction set for one element end with the restore below and do not
  // reach the next.
  p.save();
  if (const auto* surface = forms::as<forms::Surface>(e)) {
    const QRect r(QPoint(0, 0), pixels(e).size());
    // The background picture carries the table frame, drawn 1:1 from the origin; the colour shows
    // where it leaves the surface uncovered. The column titles stand over it in the operator's
    // language.
    const QImage img = imageOf(pictureOf(e));
    // A picture with an alpha channel counts as not covering, even at full size, because its clear
    // pixels would otherwise show what was drawn there before.
    if (img.isNull() || img.hasAlphaChannel() || !QRect(QPoint(0, 0), img.size()).contains(r))
      p.fillRect(r, colourOf(*surface, &forms::Surface::backColor, forms::rgb(0, 128, 128)));
    if (!img.isNull()) p.drawImage(QPoint(0, 0), img);
    p.setFont(ctx.captions.font);
    p.setPen(ctx.captions.ink);
    for (const ColumnCaption& caption : ctx.captions.items)
      p.drawText(caption.rect, caption.flags, caption.text);
  } else if (const auto* l = forms::as<forms::Label>(e)) {
    label(p, *l, ctx);
  } else if (const auto* t = forms::as<forms::TextIndex>(e)) {
    textIndex(p, *t, ctx);
  } else if (const auto* sh = forms::as<forms::Shape>(e)) {
    shape(p, *sh);
  } else if (const auto* box = forms::as<forms::PictureBox>(e)) {
    const QRect r = pixels(e);
    p.fillRect(r, colourOf(*box, &forms::PictureBox::backColor, forms::rgb(0, 128, 128)));
    drawCentred(p, r, imageOf(pictureOf(e)));
  } else if (const auto* k = forms::as<forms::Key>(e)) {
    key(p, *k, ctx.heldElement == &e, hits);
  } else if (const auto* h = forms::as<forms::Header>(e)) {
    header(p, *h, ctx, hits);
  } else if (const auto* bar = forms::as<forms::ScrollBar>(e)) {
    scrollBar(p, *bar, hits);
  } else if (const auto* f = forms::as<forms::Footer>(e)) {
    footer(p, *f, ctx, hits);
  } else if (const auto* d = forms::as<forms::ShiftSelect>(e)) {
    shiftSelect(p, *d, ctx, hits);
  }
  p.restore();
}

// --- plain elements -------------------------------------------------------------------------------

// The room a row's trend takes at the end of its designation: seven bars and the mark, in
// proportion to the row's height, so that it reads alike at 800, 1024 and 1280.
struct TrendRoom {
  // For a row 24 high: bar 6, gap 2, spark 7 x 6 + 6 x 2 = 54, badge 43, width 54 + 43 + 6 + 4 =
  // 107. Members are initialised in the order declared on this line, and gap, spark and width use
  // the ones before them, so that order must stay.
  int bar, gap, spark, badge, width;
  explicit TrendRoom(int rowHeight)
      : bar(std::max(3, rowHeight / 4)),
        gap(std::max(1, bar / 3)),
        spark(kEarlierShifts * bar + (kEarlierShifts - 1) * gap),
        badge(rowHeight * 9 / 5),
        width(spark + badge + 3 * gap + 4) {}
};

// The row's trend when `e` is the designation of a row that shows one.
const RowTrend* trendOf(const forms::Label& e, const PaintContext& ctx) {
  // Rows are counted from 1 in the element's index and from 0 in ctx.trend, hence the range check
  // and the - 1 below. On null the label is drawn as plain text over its full width.
  if (!ctx.trend || e.name() != "Bezeichnung" || e.index() < 1 || e.index() > kTrendRows) return nullptr;
  const RowTrend& t = (*ctx.trend)[e.index() - 1];
  return t.shown ? &t : nullptr;
}

void PanelPainter::label(QPainter& p, const forms::Label& e, const PaintContext& ctx) {
  QRect r = pixels(e);
  if (r.isEmpty()) return;
  if (read([&] { return e.opaque(); }, false))
    p.fillRect(r, colourOf(e, &forms::Label::backColor, forms::rgb(255, 255, 255)));
  const forms::Alignment a = read([&] { return e.alignment(); }, forms::Alignment::Left);
  // The trend gives way to the text: it is drawn only where the label is wider than three times
  // its room, so at least two thirds stay for the designation. For a row 24 high that means more
  // than 321 pixels.
  if (const RowTrend* t = trendOf(e, ctx); t && r.width() > 3 * TrendRoom(r.height()).width) {
    // Its end, away from where the text starts.
    const int w = TrendRoom(r.height()).width;
    const bool atLeft = a == forms::Alignment::Right;
    rowTrend(
        p,
        atLeft ? QRect(r.left(), r.top(), w, r.height()) : QRect(r.right() - w + 1, r.top(), w, r.height()),
        *t, ctx);
    r = atLeft ? r.adjusted(w, 0, 0, 0) : r.adjusted(0, 0, -w, 0);
  }
  const std::string text = read([&] { return e.caption(); }, std::string());
  if (text.empty()) return;
  // Intersected, so that a repaint of part of the page stays within that part.
  p.setClipRect(r, Qt::IntersectClip);
  p.setFont(fontOf(e.font(), fontPoints(e.font())));
  p.setPen(colourOf(e, &forms::Label::foreColor, 0));
  drawFitted(p, r, static_cast<int>(alignment(a) | Qt::AlignVCenter) | Qt::TextSingleLine,
             QString::fromStdString(text));
}

// Seven bars, oldest left, against the largest of them (the shape of the trend; how the shift shown
// compares is the mark's to say); a flat line for none at all, a hollow box for a shift that was not read.
// Then the mark: "new" on amber, "worse" as a white arrow up on red.
void PanelPainter::rowTrend(QPainter& p, const QRect& r, const RowTrend& t, const PaintContext& ctx) {
  const TrendRoom room(r.height());
  const QColor ink = t.figure == TrendFigure::Count ? ctx.countColour : ctx.timeColour;
  double top = 0;
  for (const std::optional<double>& v : t.earlier)
    if (v) top = std::max(top, *v);
  const int margin = std::max(2, r.height() / 6);
  const int bottom = r.bottom() - margin, height = r.height() - 2 * margin;
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  p.setRenderHint(QPainter::Antialiasing, false);
  int x = r.left() + room.gap + 2;
  for (const std::optional<double>& v : t.earlier) {
    if (!v) {
      p.setPen(QColor(170, 170, 170));
      p.setBrush(Qt::NoBrush);
      p.drawRect(x, bottom - room.bar + 1, room.bar - 1, room.bar - 1);
    } else {
      // With a largest figure of 4 and a height of 16, a 1 becomes 4 pixels; a 0 still gets one
      // pixel, which tells it from a gap. The test on top keeps 0 / 0 out of the rounding.
      const int h = top > 0 ? std::max(1, static_cast<int>(std::lround(*v / top * height))) : 1;
      p.fillRect(QRect(x, bottom - h + 1, room.bar, h), ink);
    }
    x += room.bar + room.gap;
  }
  const QRect badge(r.right() - room.badge - 1, r.top() + margin, room.badge, height);
  p.setRenderHint(QPainter::Antialiasing, true);
  if (t.judgement.mark == trend::Mark::New) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 176, 0));
    p.drawRoundedRect(badge, 3, 3);
    QFont f(fontFamily(QStringLiteral("DejaVu Sans")));
    f.setBold(true);
    f.setPixelSize(std::max(8, height * 4 / 5));
    p.setFont(f);
    p.setPen(QColor(20, 20, 20));
    drawFitted(p, badge, Qt::AlignCenter | Qt::TextSingleLine,
               ctx.language == QLatin1String("de") ? QStringLiteral("neu") : QStringLiteral("new"));
  } else if (t.judgement.mark == trend::Mark::Worse) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 30));
    p.drawRoundedRect(badge, 3, 3);
    const QPointF c = QRectF(badge).center();
    const double s = height * 0.32;
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - s), QPointF(c.x() + s, c.y() + s * 0.8),
                             QPointF(c.x() - s, c.y() + s * 0.8)}));
  }
  p.restore();
}

void PanelPainter::textIndex(QPainter& p, const forms::TextIndex& e, const PaintContext& ctx) {
  const QRect r = pixels(e);
  if (r.isEmpty()) return;
  p.fillRect(r, colourOf(e, &forms::TextIndex::backColor, forms::rgb(0, 128, 128)));
  const std::string key = read([&] { return e.textKey(); }, std::string());
  if (key.empty() || !ctx.texts) return;
  // The font class "LSU<n>" names Lucida Sans Unicode at n points; without one the font's own size.
  double points = fontPoints(e.font());
  const std::string fontClass = read([&] { return e.fontClass(); }, std::string());
  // "LSU12" gives 12 points; "LSU" alone, "LSUx" and "LSU0" leave the font's own size standing.
  // The prefix does not change the family, which still comes from the element's font.
  if (fontClass.size() > 3 && fontClass.compare(0, 3, "LSU") == 0) {
    bool ok = false;
    const int n = QString::fromStdString(fontClass.substr(3)).toInt(&ok);
    if (ok && n > 0) points = n;
  }
  const forms::Alignment a = read([&] { return e.alignment(); }, forms::Alignment::Centre);
  const bool mirrored = read([&] { return e.mirrored(); }, false);
  p.setClipRect(r, Qt::IntersectClip);
  p.setFont(fontOf(e.font(), points));
  p.setPen(colourOf(e, &forms::TextIndex::foreColor, forms::rgb(255, 255, 255)));
  if (mirrored) p.setLayoutDirection(Qt::RightToLeft);
  const QRect inner = r.adjusted(6, 0, -6, 0);
  drawFitted(p, inner, static_cast<int>(alignment(a, mirrored) | Qt::AlignVCenter) | Qt::TextSingleLine,
             QString::fromStdString(ctx.texts->LookupText(key)));
}

void PanelPainter::shape(QPainter& p, const forms::Shape& e) {
  const QRect r = pixels(e);
  if (r.width() <= 0 || r.height() <= 0) return;
  p.fillRect(r, colourOf(e, &forms::Shape::fillColor, 0));
  p.setPen(colourOf(e, &forms::Shape::borderColor, 0));
  p.setBrush(Qt::NoBrush);
  // One pixel short each way, since a one-pixel pen draws a row and a column more than the size;
  // the border then lies on the last pixels of r instead of outside it.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

// --- keys -----------------------------------------------------------------------------------------

void PanelPainter::key(QPainter& p, const forms::Key& e, bool held, std::vector<HitArea>* hits) {
  const QRect r = pixels(e);
  if (r.width() <= 0 || r.height() <= 0) return;
  const bool pressed = read([&] { return e.pressed(); }, false);
  const bool enabled = read([&] { return e.enabled(); }, true);
  const bool operable = read([&] { return e.operable(); }, true);
  const int bevel = r.width() >= 36 ? 2 : 1;
  // A latched key stays sunken even when it is disabled; the finger's press shows only on a key
  // that can take it.
  const bool sunken = pressed || (held && enabled && operable);
  const QColor base = colourOf(e, &forms::Key::baseColor, forms::rgb(0, 128, 128));
  drawBevel(p, r, base, colourOf(e, &forms::Key::lightColor, forms::rgb(0, 176, 176)),
            colourOf(e, &forms::Key::highlightColor, forms::rgb(0, 192, 192)),
            colourOf(e, &forms::Key::shadowColor, forms::rgb(0, 96, 64)), sunken, bevel);
  // A latched mark key pins its row: a sunken bevel alone is too faint to tell at a glance, so its
  // face is filled in the marking colour inside a dark rim.
  if (pressed && e.name() == "MTaste") {
    // These fills replace the bevel drawn above: the rim is as wide as the bevel, 2 pixels on a
    // key 36 wide or more, else 1.
    p.fillRect(r, kMarkRim);
    p.fillRect(r.adjusted(bevel, bevel, -bevel, -bevel), kMarkFace);
  }
  QRect face = r.adjusted(bevel + 1, bevel + 1, -bevel - 1, -bevel - 1);
  if (sunken) face.translate(1, 1);
  const QImage img = imageOf(pictureOf(e));
  const std::string text = read([&] { return e.text(); }, std::string());
  if (!img.isNull()) {
    if (enabled) {
      drawCentred(p, face, img);
    } else {
      drawCentred(p, face, greyed(img), 0.45);
    }
  }
  if (!text.empty()) {
    p.setClipRect(r, Qt::IntersectClip);
    p.setFont(uiFont(std::max(8, r.height() * 2 / 5)));
    QColor ink = base.lightness() > 140 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    if (!enabled) ink = base.lightness() > 140 ? base.darker(140) : base.lighter(150);
    p.setPen(ink);
    p.drawText(face, static_cast<int>(Qt::AlignCenter) | Qt::TextSingleLine, QString::fromStdString(text));
  }
  // Listed for a disabled or inoperable key too, so the list does not tell whether a press will do
  // anything.
  if (hits) hits->push_back({r, HitArea::Action::Key, &e});
}

QImage PanelPainter::greyed(const QImage& img) {
  // cacheKey() is the same for copies that share their pixels, so a picture drawn again finds its
  // grey version, while an image loaded anew has another key and is converted once more. The
  // second conversion gives the premultiplied form that QPainter blends quickly.
  auto it = greyCache_.find(img.cacheKey());
  if (it != greyCache_.end()) return *it;
  const QImage grey =
      img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  greyCache_.insert(img.cacheKey(), grey);
  return grey;
}

// --- header ---------------------------------------------------------------------------------------

void PanelPainter::header(QPainter& p, const forms::Header& e, const PaintContext& ctx,
                          std::vector<HitArea>* hits) {
  const QRect r = pixels(e);
  if (r.isEmpty()) return;
  p.fillRect(r, kStrip);
  p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), kStripLine);
  const int h = r.height();
  const int pad = std::max(4, h / 8);

  // Language keys on the left, the current one latched.
  int x = r.left() + pad;
  // A bar 64 high gives pad 8 and keys 48 high and 60 wide (5 / 4), the next one starting 4 pixels
  // further on.
  const int keySize = h - 2 * pad;
  if (ctx.texts) {
    const std::string current = ctx.texts->language();
    for (const std::string& lang : ctx.texts->languages()) {
      const QRect k(x, r.top() + pad, keySize * 5 / 4, keySize);
      drawBevel(p, k, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, lang == current, 2);
      p.setPen(QColor(0, 0, 0));
      p.setFont(uiFont(keySize / 3));
      p.drawText(k, Qt::AlignCenter, QString::fromStdString(lang).toUpper());
      if (hits) hits->push_back({k, HitArea::Action::Language, &e, 0, lang});
      x = k.right() + 1 + pad / 2;
    }
  }

  // The machine this panel serves, in the middle.
  std::string machine;
  if (ctx.variables) {
    // The first variable gives the machine's number, which makes the name of the second: 3 reads
    // parameter<.maschinenbez_3>. One guard covers both reads, so if either is refused the middle
    // stays empty.
    machine = read(
        [&] {
          const int n = toInt16(ctx.variables->ReadVariable("Ch-1.intern<.aktuelle_maschine>"));
          return toText(ctx.variables->ReadVariable("parameter<.maschinenbez_" + std::to_string(n) + ">"));
        },
        std::string());
  }
  p.setPen(QColor(255, 255, 255));
  p.setFont(uiFont(h * 2 / 5));
  p.drawText(r, Qt::AlignCenter, QString::fromStdString(machine));

  // Date and time on the right.
  const QRect clock(r.right() - h * 3, r.top() + pad, h * 3 - pad, h - 2 * pad);
  p.setFont(uiFont(h / 4, false));
  p.drawText(clock, static_cast<int>(Qt::AlignRight | Qt::AlignTop),
             ctx.now.toString(QStringLiteral("dd.MM.yyyy")));
  p.setFont(uiFont(h / 4));
  p.drawText(clock, static_cast<int>(Qt::AlignRight | Qt::AlignBottom),
             ctx.now.toString(QStringLiteral("HH:mm:ss")));
}

// --- scroll bar -----------------------------------------------------------------------------------

void PanelPainter::scrollBar(QPainter& p, const forms::ScrollBar& e, std::vector<HitArea>* hits) {
  const QRect r = pixels(e);
  if (r.width() <= 0 || r.height() <= 0) return;
  // A range below kRows is raised to it, which keeps last at 1 or more, as std::clamp needs for
  // its limits. A range of kRows + 5 has 6 positions, the last one showing the final kRows
  // entries.
  const int range = std::max<int>(kRows, read([&] { return static_cast<int>(e.range()); }, kRows));
  const int last = range - kRows + 1;  // the last position that still fills all rows
  const int pos = std::clamp<int>(read([&] { return static_cast<int>(e.position()); }, 1), 1, last);
  const int line = std::max(1, read([&] { return static_cast<int>(e.lineWidth()); }, 2));

  const int w = r.width();
  // Square arrows, but on a low bar at most a third of its height each, so the track keeps the
  // rest.
  const QRect up(r.left(), r.top(), w, std::min(w, r.height() / 3));
  const QRect down(r.left(), r.bottom() - up.height() + 1, w, up.height());
  const QRect track(r.left(), up.bottom() + 1, w, down.top() - up.bottom() - 1);
  p.fillRect(r, kNeutralFace.darker(125));
  drawBevel(p, up, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, false, line);
  drawBevel(p, down, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, false, line);
  const QColor ink = last > 1 ? QColor(0, 0, 0) : QColor(128, 128, 128);
  drawArrow(p, up, true, 0.28, ink);
  drawArrow(p, down, false, 0.28, ink);

  // The thumb is to the track as kRows is to the range, but not shorter than half the bar's width
  // while the track has room for that. With a track of 300, a bar 40 wide and a range of 3 x kRows
  // it is 100 long and travels 200; position kRows + 1 of 2 x kRows + 1 puts it 100 down, halfway.
  // With nothing to scroll it fills the track.
  const int thumbLen = std::max(std::min(track.height(), w / 2), track.height() * kRows / range);
  const int travel = track.height() - thumbLen;
  const int thumbTop = track.top() + (last > 1 ? travel * (pos - 1) / (last - 1) : 0);
  const QRect thumb(track.left(), thumbTop, w, thumbLen);
  drawBevel(p, thumb, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, false, line);

  if (hits) {
    hits->push_back({up, HitArea::Action::ScrollUp, &e});
    hits->push_back({down, HitArea::Action::ScrollDown, &e});
    // The track above and below the thumb; either part has height 0 when the thumb stands at that
    // end.
    hits->push_back(
        {QRect(track.left(), track.top(), w, thumb.top() - track.top()), HitArea::Action::PageUp, &e});
    hits->push_back({QRect(track.left(), thumb.bottom() + 1, w, track.bottom() - thumb.bottom()),
                     HitArea::Action::PageDown, &e});
    // A drag needs the last position and the track to turn a height into a position, so the area
    // brings both; with one position there is nothing to drag.
    if (last > 1) hits->push_back({thumb, HitArea::Action::Thumb, &e, last, {}, track});
  }
}

// --- footer ---------------------------------------------------------------------------------------

QImage PanelPainter::footerPicture(const std::string& relativeName) {
  std::string full;
  try {
    full = paths_.ResolvePath(relativeName);
  } catch (const Fault& fault) {
    reportPanelFault("footer picture " + relativeName, fault);
    return {};
  }
  const QString path = QString::fromStdString(full);
  const QFileInfo info(path);
  // The file's time is part of the key, so a picture replaced on disk is read anew at the next
  // drawing without a restart.
  const QString cacheKey = path + QLatin1Char('|') + info.lastModified().toString(Qt::ISODateWithMs);
  auto it = footerCache_.find(cacheKey);
  if (it != footerCache_.end()) return *it;
  // A missing or unreadable file gives a null image, which is kept as well, so it is not tried at
  // each drawing; once the file appears or changes, its time makes a new key. footer() draws a
  // blank key for a null image.
  QImage image = info.isFile() ? QImageReader(path).read() : QImage();
  // In the form the page is drawn in, so that no drawing converts it again.
  if (!image.isNull())
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  footerCache_.insert(cacheKey, image);
  return image;
}

void PanelPainter::footer(QPainter& p, const forms::Footer& e, const PaintContext& ctx,
                          std::vector<HitArea>* hits) {
  const QRect r = pixels(e);
  if (r.isEmpty()) return;
  p.fillRect(r, kStrip);
  p.fillRect(QRect(r.left(), r.top(), r.width(), 2), kStripLine);
  constexpr int kKeys = forms::Footer::kKeys;
  for (int i = 1; i <= kKeys; ++i) {
    // Multiplying before dividing spreads the rest over the keys: 100 pixels for 3 keys end at 33,
    // 66 and 100, each key starting where the one before ended.
    const int x0 = r.left() + r.width() * (i - 1) / kKeys, x1 = r.left() + r.width() * i / kKeys;
    const QRect slot(x0 + 3, r.top() + 5, x1 - x0 - 6, r.height() - 8);
    // A hidden key leaves its place empty and cannot be pressed; the others do not close up. One
    // whose state cannot be read counts as hidden.
    if (!read([&] { return e.keyVisible(i); }, false)) continue;
    const std::string name = read([&] { return e.keyPicture(i); }, std::string());
    const QImage img = name.empty() ? QImage() : footerPicture(name);
    const bool held = ctx.heldFooterKey == i;
    if (img.isNull()) {
      drawBevel(p, slot, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, held, 2);
    } else {
      drawCentred(p, held ? slot.translated(1, 1) : slot, img);
    }
    if (hits) hits->push_back({slot, HitArea::Action::FooterKey, &e, i});
  }
}

// --- shift-select dialog --------------------------------------------------------------------------

namespace {

// A text of the HMI's language system, or `fallback` where the project has none for `key`.
QString hmiText(const PaintContext& ctx, const char* key, const char* fallback) {
  if (ctx.texts) {
    // Getting the key back means that the project has no text for it.
    const std::string text = ctx.texts->LookupText(key);
    if (text != key) return QString::fromStdString(text);
  }
  return QString::fromUtf8(fallback);
}

}  // namespace

// As many rows as fit between the dialog's place (its design top) and the footer, with the title
// and the buttons.
int PanelPainter::archiveRowsShown(const QSize& page) {
  constexpr int kDialogTop = 4500, kFooterTop = 13740, kPageHeight = 15360;  // design twips
  // On a page 1024 high a row is 64 and pad 12: 1024 x 9240 / 15360 = 616, less 48 leaves 568,
  // which holds 8 rows; title and buttons take 2 of them, leaving 6. Pages 768 and 600 high come
  // to 6 as well. At least 3 are given, even if the space is too small for them.
  const int rowH = archiveRowHeight(page), pad = rowH / 5;
  const int room = page.height() * (kFooterTop - kDialogTop) / kPageHeight - 4 * pad;
  return std::max(3, room / rowH - 2);
}

int PanelPainter::archiveRowHeight(const QSize& page) { return std::max(40, page.height() / 16); }

// Where the archive dialog's parts lie on a page: a panel anchored where the control placed the
// dialog (its top, centred on it) and as large as a finger needs, rows of a touch key's height.
struct DialogLayout {
  int rowH, rows, pad;
  QRect panel, title, list, up, down, ok, cancel;
};

namespace {

DialogLayout dialogLayout(const QRect& anchor, const QSize& page) {
  DialogLayout d;
  d.rowH = PanelPainter::archiveRowHeight(page);
  d.rows = PanelPainter::archiveRowsShown(page);
  d.pad = d.rowH / 5;
  const int width = std::clamp(std::max(anchor.width(), page.width() * 9 / 20), 1, page.width());
  // Title, list and buttons with four pads; archiveRowsShown reckons with the same two extra rows
  // and four pads, so the two must be changed together.
  const int height = d.rowH * (d.rows + 2) + 4 * d.pad;
  // Centred on the anchor, then pushed back onto the page. A panel taller than the page starts at
  // 0: the outer max keeps the upper limit from falling below the lower one, which std::clamp does
  // not allow.
  d.panel = QRect(std::clamp(anchor.center().x() - width / 2, 0, page.width() - width),
                  std::clamp(anchor.top(), 0, std::max(0, page.height() - height)), width, height);
  d.title = QRect(d.panel.left() + 2, d.panel.top() + 2, d.panel.width() - 4, d.rowH);
  // The list with its arrows on the right; OK and Cancel below.
  const int arrowW = d.rowH;
  d.list = QRect(d.panel.left() + d.pad, d.title.bottom() + d.pad, d.panel.width() - 3 * d.pad - arrowW,
                 d.rowH * d.rows);
  d.up = QRect(d.list.right() + d.pad, d.list.top(), arrowW, d.list.height() / 2 - d.pad / 2);
  d.down = QRect(d.up.left(), d.list.bottom() - d.up.height() + 1, arrowW, d.up.height());
  const int buttonW = (d.panel.width() - 3 * d.pad) / 2;
  d.ok = QRect(d.panel.left() + d.pad, d.panel.bottom() - d.pad - d.rowH + 1, buttonW, d.rowH);
  d.cancel = QRect(d.ok.right() + 1 + d.pad, d.ok.top(), buttonW, d.rowH);
  return d;
}

}  // namespace

// A modal panel of the page's look over the darkened page: its title, the archived shifts with
// their arrows, OK and Cancel.
void PanelPainter::shiftSelect(QPainter& p, const forms::ShiftSelect& e, const PaintContext& ctx,
                               std::vector<HitArea>* hits) {
  const QRect page(QPoint(0, 0), ctx.page);
  p.fillRect(page, QColor(0, 0, 0, 110));
  // Goes in before the dialog's own areas, so that they lie above it in the list while it covers
  // the page around them.
  if (hits) hits->push_back({page, HitArea::Action::Modal, &e});

  const DialogLayout d = dialogLayout(pixels(e), ctx.page);
  drawBevel(p, d.panel, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, false, 2);
  p.fillRect(d.title, kStrip);
  p.setPen(QColor(255, 255, 255));
  p.setFont(uiFont(d.rowH * 2 / 5));
  p.drawText(d.title, Qt::AlignCenter, hmiText(ctx, "@QMV_Archive.0", "Archive"));

  const std::string selection = read([&] { return e.selection(); }, std::string());
  archiveList(p, e, ctx, d, selection, hits);
  dialogButtons(p, e, ctx, d, selection, hits);
}

void PanelPainter::archiveList(QPainter& p, const forms::ShiftSelect& e, const PaintContext& ctx,
                               const DialogLayout& d, const std::string& selection,
                               std::vector<HitArea>* hits) {
  const int count = static_cast<int>(ctx.archive.size());
  // Keeps the last rows filled: with 10 shifts and 6 rows first is at most 4, and with fewer
  // shifts than rows it is 0. The clamp works on a copy; ctx.archiveFirst itself stays as it was.
  const int first = std::clamp(ctx.archiveFirst, 0, std::max(0, count - d.rows));
  p.setFont(uiFont(d.rowH * 2 / 5, false));
  if (count == 0) {
    p.setPen(QColor(0, 0, 0));
    p.drawText(d.list, Qt::AlignCenter, hmiText(ctx, "@QMV_NoArchive.0", "No archived shift"));
  }
  const QString shiftWord = hmiText(ctx, "@QMV_Shift.0", "Shift");
  for (int k = 0; k < d.rows && first + k < count; ++k) {
    const ArchivedShift& a = ctx.archive[static_cast<std::size_t>(first + k)];
    const QRect row(d.list.left(), d.list.top() + k * d.rowH, d.list.width(), d.rowH - 2);
    const bool chosen = a.selection == selection;
    drawBevel(p, row, chosen ? QColor(255, 214, 102) : kNeutralFace, kNeutralLight, kNeutralHighlight,
              kNeutralShadow, chosen, 1);
    p.setPen(QColor(0, 0, 0));
    const QRect text = row.adjusted(d.pad, 0, -d.pad, 0);
    p.drawText(text, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), QString::fromStdString(a.date));
    p.drawText(text, static_cast<int>(Qt::AlignRight | Qt::AlignVCenter),
               shiftWord + QStringLiteral(" %1").arg(a.shift));
    // The area carries the shift's own selection text, not its row, so it names the same shift
    // wherever the list is scrolled.
    if (hits) hits->push_back({row, HitArea::Action::ArchivePick, &e, 0, a.selection});
  }
  const bool canUp = first > 0, canDown = first + d.rows < count;
  for (const auto& [r, pointsUp, usable] :
       {std::tuple{d.up, true, canUp}, std::tuple{d.down, false, canDown}}) {
    drawBevel(p, r, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, false, 2);
    drawArrow(p, r, pointsUp, 0.25, usable ? QColor(0, 0, 0) : QColor(150, 150, 150));
    // An arrow with nowhere to go is drawn grey and lists no area; a press there finds the modal
    // area beneath.
    if (hits && usable)
      hits->push_back({r, pointsUp ? HitArea::Action::ArchiveUp : HitArea::Action::ArchiveDown, &e});
  }
}

// OK (only with a shift chosen from the list) and Cancel.
void PanelPainter::dialogButtons(QPainter& p, const forms::ShiftSelect& e, const PaintContext& ctx,
                                 const DialogLayout& d, const std::string& selection,
                                 std::vector<HitArea>* hits) {
  // Looks through the whole archive, not just the rows in view, so scrolling the chosen shift away
  // leaves OK usable. A selection that matches no entry, such as an empty list's, greys it.
  const bool canOk = std::any_of(ctx.archive.begin(), ctx.archive.end(),
                                 [&](const ArchivedShift& a) { return a.selection == selection; });
  p.setFont(uiFont(d.rowH * 2 / 5));
  for (const auto& [r, label, usable, action] :
       {std::tuple{d.ok, hmiText(ctx, "@QMV_Ok.0", "OK"), canOk, HitArea::Action::ArchiveOk},
        std::tuple{d.cancel, hmiText(ctx, "@QMV_Cancel.0", "Cancel"), true,
                   HitArea::Action::ArchiveCancel}}) {
    const bool held = ctx.heldDialogButton == static_cast<int>(action);
    drawBevel(p, r, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, held, 2);
    p.setPen(usable ? QColor(0, 0, 0) : QColor(150, 150, 150));
    p.drawText(held ? r.translated(1, 1) : r, Qt::AlignCenter, label);
    if (hits && usable) hits->push_back({r, action, &e, 0, selection});
  }
}

// --- message box ----------------------------------------------------------------------------------

namespace {

// The error sign: a red disc with a white bar and dot.
void drawErrorSign(QPainter& p, const QRect& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 0, 0), std::max(1, r.width() / 20)));
  p.setBrush(QColor(208, 32, 32));
  p.drawEllipse(QRectF(r).adjusted(1, 1, -1, -1));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  const QRectF c(r);
  // The figures are shares of the field, so the sign scales with it: at 64 pixels the bar is 9
  // wide and runs from 13 to 40, with the dot centred at 49.
  const double w = c.width() * 0.14;
  p.drawRoundedRect(QRectF(c.center().x() - w / 2, c.top() + c.height() * 0.2, w, c.height() * 0.42), w / 3,
                    w / 3);
  p.drawEllipse(QPointF(c.center().x(), c.top() + c.height() * 0.76), w * 0.6, w * 0.6);
  p.restore();
}

}  // namespace

void PanelPainter::paintMessage(QPainter& p, const Elements& ui, const PaintContext& ctx,
                                std::vector<HitArea>* hits) {
  // An empty message means no box, and hits stays as it was. Otherwise the box darkens what is
  // already on the painter, so it has to follow the page's own drawing, and it adds to hits
  // without clearing it. The two areas it adds have no element, so whoever handles them must not
  // look into that pointer.
  if (ctx.message.isEmpty()) return;
  p.save();
  const QRect page(QPoint(0, 0), ctx.page);
  p.fillRect(page, QColor(0, 0, 0, 110));
  if (hits) hits->push_back({page, HitArea::Action::Modal, nullptr});

  // Keys as tall as the archive dialog's rows (larger than the panel's own keys), the text in the
  // font of the table's designations.
  const int rowH = archiveRowHeight(ctx.page), pad = rowH / 4;
  const QFont text = fontOf(ui.Bezeichnung(1).font(), fontPoints(ui.Bezeichnung(1).font()));
  // On a 1280 x 1024 page rowH is 64 and pad 16: three fifths of the width, 768, beats eight row
  // heights, 512, and fits within 1248.
  const int width = std::min(page.width() - 2 * pad, std::max(page.width() * 3 / 5, rowH * 8));
  const int sign = rowH;
  // The text is measured at the width it is drawn in further down: 768 - 48 - 64 = 656 here, and
  // 736 - 80 = 656 there. If the two drifted apart, the text could wrap into more lines than were
  // measured.
  const QRect textArea(0, 0, width - 3 * pad - sign, page.height());
  const QFontMetrics fm(text);
  const QRect needed = fm.boundingRect(
      textArea, static_cast<int>(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap, ctx.message);
  // At least the sign's height, and at most what the page leaves beside the title, the button and
  // the pads, 1024 - 128 - 96 = 800 in the same example, so the button stays on the page.
  const int bodyH = std::min(std::max(sign, needed.height()), page.height() - 2 * rowH - 6 * pad);
  const int height = rowH + bodyH + rowH + 4 * pad;
  const QRect panel((page.width() - width) / 2, std::max(0, (page.height() - height) / 2), width, height);
  drawBevel(p, panel, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, false, 2);

  const QRect title(panel.left() + 2, panel.top() + 2, panel.width() - 4, rowH);
  p.fillRect(title, kStrip);
  p.setPen(QColor(255, 255, 255));
  p.setFont(uiFont(rowH * 2 / 5));
  p.drawText(title, Qt::AlignCenter, hmiText(ctx, "@QMV_Message.0", "Message"));

  const QRect body(panel.left() + pad, title.bottom() + 1 + pad, panel.width() - 2 * pad, bodyH);
  drawErrorSign(p, QRect(body.left(), body.top(), sign, sign));
  p.setFont(text);
  p.setPen(QColor(0, 0, 0));
  p.drawText(body.adjusted(sign + pad, 0, 0, 0),
             static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextWordWrap, ctx.message);

  const int okW = std::max(rowH * 3, width / 4);
  const QRect ok(panel.center().x() - okW / 2, panel.bottom() - pad - rowH + 1, okW, rowH);
  const bool held = ctx.heldDialogButton == static_cast<int>(HitArea::Action::MessageOk);
  drawBevel(p, ok, kNeutralFace, kNeutralLight, kNeutralHighlight, kNeutralShadow, held, 2);
  p.setPen(QColor(0, 0, 0));
  p.setFont(uiFont(rowH * 2 / 5));
  p.drawText(held ? ok.translated(1, 1) : ok, Qt::AlignCenter, hmiText(ctx, "@QMV_Ok.0", "OK"));
  if (hits) hits->push_back({ok, HitArea::Action::MessageOk, nullptr});
  p.restore();
}

}  // namespace qmv::panel
