/*
 * Creates the screen's elements under one shared journal and writes their design values: position,
 * colours, captions and fonts. The helpers at the top hold the settings common to a kind of
 * element, so the constructor is mostly coordinates. Table rows are placed by rowTop, while the
 * heights inside a row are fixed numbers here, so a new pitch has to fit both. forEach later walks
 * the same elements in drawing order.
 */
#include "control/elements.h"

namespace qmv {

using forms::Alignment;
using forms::Colour;
using forms::Element;
using forms::rgb;

namespace {

constexpr const char* kFont = "Lucida Sans Unicode";
constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kTeal = rgb(0, 128, 128);
constexpr Colour kRowLabelBack = rgb(0, 192, 192);

void place(Element& e, float left, float top, float width, float height, bool visible = true) {
  e.setLeft(left);
  e.setTop(top);
  e.setWidth(width);
  e.setHeight(height);
  e.setVisible(visible);
}

void font(forms::Font f, float size) {
  f.setName(kFont);
  f.setSize(size);
  f.setBold(true);
  f.setWeight(700);
  f.setCharset(0);
}

// Labels are see-through unless `opaque` is set, as for DatumAnzeige alone, so a row's labels let
// the stripe behind them show.
void label(forms::Label& e, float left, float top, float width, float height, const char* caption,
           Colour foreColor, Alignment alignment, float fontSize, Colour backColor = kRowLabelBack,
           bool opaque = false) {
  place(e, left, top, width, height);
  e.setCaption(caption);
  e.setForeColor(foreColor);
  e.setBackColor(backColor);
  e.setOpaque(opaque);
  e.setAlignment(alignment);
  font(e.font(), fontSize);
}

// Border and fill share one colour, so a bar or stripe shows no outline; a recolouring has to
// change both.
void shape(forms::Shape& e, float left, float top, float width, float height, Colour colour) {
  place(e, left, top, width, height);
  e.setFillColor(colour);
  e.setBorderColor(colour);
}

void key(forms::Key& e, float left, float top, float width, float height) {
  place(e, left, top, width, height);
  font(e.font(), 15.75f);
}

}  // namespace

// A set is given its element count, a single element 0; set indices start at 1.
Elements::Elements()
    : surface("UserControl", 0, &journal),
      Header("Header", 0, &journal),
      Ueberschrift("Ueberschrift", 0, &journal),
      SchichtTaste("SchichtTaste", 8, &journal),
      DatumAnzeige("DatumAnzeige", 0, &journal),
      ZeitAnzeige("ZeitAnzeige", 0, &journal),
      AuswahlTaste("AuswahlTaste", 3, &journal),
      ZoomTaste("ZoomTaste", 2, &journal),
      SortTaste("SortTaste", 2, &journal),
      Scala("Scala", 4, &journal),
      AuswurfVerdecken("AuswurfVerdecken", 0, &journal),
      ScrollBar("ScrollBar", 0, &journal),
      Fusszeile("Fusszeile", 0, &journal),
      QMVShiftSelect("QMVShiftSelect", 0, &journal),
      VWLanguage("VWLanguage", 0, &journal),
      MTaste("MTaste", kRows, &journal),
      Nummer("Nummer", kRows, &journal),
      Bezeichnung("Bezeichnung", kRows, &journal),
      BalkenZeit("BalkenZeit", kRows, &journal),
      BalkenAnzahl("BalkenAnzahl", kRows, &journal),
      Zahl("Zahl", kRows, &journal),
      Zeit("Zeit", kRows, &journal),
      MTBF("MTBF", kRows, &journal),
      MPBF("MPBF", kRows, &journal),
      HinterGrund("HinterGrund", 7, &journal) {
  const forms::Journal::Designing designing(journal);
  place(surface, 0, 0, 19200, 15360);
  surface.setBackColor(kTeal);

  // Header area and key row.
  place(Header, 0, 0, 19200, 1560);
  place(Ueberschrift, 0, 1560, 19200, 680);
  Ueberschrift.setAlignment(Alignment::Centre);
  Ueberschrift.setBackColor(kTeal);
  Ueberschrift.setForeColor(kWhite);
  font(Ueberschrift.font(), 20.25f);
  // The shift keys carry their number as design caption; the archive key's is replaced by its picture.
  for (int i = 1; i <= 8; ++i) {
    // Key 1 starts at 9735 and key 8 at 9735 - 7 * 660 = 5115. A width of 645 in a pitch of 660
    // leaves one pixel between neighbours.
    key(SchichtTaste(i), 9735.0f - 660.0f * static_cast<float>(i - 1), 2445, 645, 660);
    SchichtTaste(i).setText(std::to_string(i));
  }
  label(DatumAnzeige, 11250, 2505, 2625, 600, "", kWhite, Alignment::Centre, 20.25f, rgb(192, 192, 192),
        true);
  label(ZeitAnzeige, 14685, 2505, 4290, 600, "", kWhite, Alignment::Centre, 20.25f);
  const float modeLefts[] = {210, 885, 1560};
  for (int i = 1; i <= 3; ++i) key(AuswahlTaste(i), modeLefts[i - 1], 3555, 660, 660);
  key(ZoomTaste(1), 2565, 3555, 660, 660);
  key(ZoomTaste(2), 3240, 3555, 660, 660);
  key(SortTaste(1), 4245, 3555, 660, 660);
  key(SortTaste(2), 4920, 3555, 660, 660);
  const float scaleLefts[] = {7890, 9375, 11310, 12780};
  const Alignment scaleAlign[] = {Alignment::Left, Alignment::Centre, Alignment::Centre, Alignment::Right};
  for (int i = 1; i <= 4; ++i)
    label(Scala(i), scaleLefts[i - 1], 3915, 900, 390, "0", kWhite, scaleAlign[i - 1], 15.75f);
  place(AuswurfVerdecken, 14865, 3870, 1230, 390);
  AuswurfVerdecken.setBackColor(kTeal);
  // Spans the table from the top of row 1's bars (4425 - 30 = 4395) to the bottom of row 19's
  // (13065 + 210 + 225 = 13500 = 4395 + 9105).
  place(ScrollBar, 18165, 4395, 810, 9105);
  place(Fusszeile, 0, 13740, 19200, 1620);
  place(QMVShiftSelect, 3000, 4500, 4500, 3000, false);

  // Status table.
  const Colour cyan = rgb(0, 255, 255), yellow = rgb(255, 255, 0);
  for (int k = 1; k <= kRows; ++k) {
    const float t = rowTop(k);
    // One pixel taller than the labels at both ends (t - 15 to t + 420 against t to t + 405). It
    // lies over the left end of Nummer, whose text is right-aligned.
    key(MTaste(k), 270, t - 15, 435, 435);
    label(Nummer(k), 255, t, 1185, 405, "000", kWhite, Alignment::Right, 15.75f);
    label(Bezeichnung(k), 1620, t, 6450, 405, "00000000", kWhite, Alignment::Left, 15.75f);
    // The two bars meet without a gap: time from t - 30 to t + 210, count from there to t + 435,
    // together 465 of the row's 480.
    shape(BalkenZeit(k), 8225, t - 30, 5010, 240, cyan);
    shape(BalkenAnzahl(k), 8225, t + 210, 5010, 225, yellow);
    label(Zahl(k), 13380, t, 825, 405, "0000", yellow, Alignment::Right, 15.75f);
    label(Zeit(k), 14400, t, 1485, 405, "00:00:00", cyan, Alignment::Centre, 15.75f);
    label(MTBF(k), 16080, t, 615, 405, "000", yellow, Alignment::Right, 15.75f);
    label(MPBF(k), 16890, t, 1245, 405, "000000", cyan, Alignment::Right, 15.75f);
  }
  // One stripe behind each column, 90 twips apart: stripe 1 ends at 240 + 1245 = 1485, stripe 2
  // starts at 1575. Their height of 465 equals a row's pair of bars, so the seven together cover
  // one row, here row 1.
  const float stripeLefts[] = {240, 1575, 8220, 13320, 14340, 16020, 16830};
  const float stripeWidths[] = {1245, 6555, 5010, 930, 1590, 720, 1320};
  for (int k = 1; k <= 7; ++k)
    shape(HinterGrund(k), stripeLefts[k - 1], 4395, stripeWidths[k - 1], 465, rgb(128, 128, 255));
}

// A new element must be added here by hand, and its place decides what it covers: stripes come
// before bars, bars before the rows' keys and labels. The row sets are visited column by column.
void Elements::forEach(const std::function<void(forms::Element&)>& visit) {
  visit(surface);
  for (auto& e : HinterGrund) visit(e);
  visit(Header);
  visit(Ueberschrift);
  for (auto& e : SchichtTaste) visit(e);
  visit(DatumAnzeige);
  visit(ZeitAnzeige);
  for (auto& e : AuswahlTaste) visit(e);
  for (auto& e : ZoomTaste) visit(e);
  for (auto& e : SortTaste) visit(e);
  visit(AuswurfVerdecken);
  for (auto& e : Scala) visit(e);
  for (forms::AnySet* set : {static_cast<forms::AnySet*>(&BalkenZeit),
                             static_cast<forms::AnySet*>(&BalkenAnzahl), static_cast<forms::AnySet*>(&MTaste),
                             static_cast<forms::AnySet*>(&Nummer), static_cast<forms::AnySet*>(&Bezeichnung),
                             static_cast<forms::AnySet*>(&Zahl), static_cast<forms::AnySet*>(&Zeit),
                             static_cast<forms::AnySet*>(&MTBF), static_cast<forms::AnySet*>(&MPBF)})
    for (int i = 1; i <= set->count(); ++i) visit((*set)(i));
  visit(ScrollBar);
  visit(Fusszeile);
  visit(VWLanguage);
  visit(QMVShiftSelect);
}

void Elements::forEach(const std::function<void(const forms::Element&)>& visit) const {
  // The cast lets one list of elements serve both overloads; `visit` still receives const
  // references only.
  const_cast<Elements*>(this)->forEach([&](forms::Element& e) { visit(e); });
}

// With one step per property, a failure in one is reported and the others are still copied.
void copyHeadingFont(Procedure& p, const forms::TextIndex& heading, forms::Label& label) {
  p.step([&] { label.font().setName(heading.font().name()); });
  p.step([&] { label.font().setCharset(heading.font().charset()); });
  p.step([&] { label.font().setWeight(heading.font().weight()); });
  p.step([&] { label.font().setBold(heading.font().bold()); });
}

}  // namespace qmv
