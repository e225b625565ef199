#include "control/elements.h"

namespace qmv {

using forms::Element;
using forms::ElementSet;
using forms::Kind;
using forms::rgb;

namespace {

constexpr const char* kFont = "Lucida Sans Unicode";
constexpr std::int32_t kWhite = rgb(255, 255, 255);
constexpr std::int32_t kRowLabelBack = rgb(0, 192, 192);
constexpr std::int16_t kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2;

void place(Element& e, float left, float top, float width, float height, bool visible = true) {
  e.define("Left", Value::single(left));
  e.define("Top", Value::single(top));
  e.define("Width", Value::single(width));
  e.define("Height", Value::single(height));
  e.define("Visible", Value::flag(visible));
}

void font(Element& e, float size) {
  e.define("Font.Name", Value::text(kFont));
  e.define("Font.Size", Value::single(size));
  e.define("Font.Bold", Value::flag(true));
  e.define("Font.Weight", Value::i16(700));
  e.define("Font.Charset", Value::i16(0));
}

void label(Element& e, float left, float top, float width, float height, const char* caption,
           std::int32_t foreColor, std::int16_t alignment, float fontSize, std::int32_t backColor = kRowLabelBack,
           bool opaque = false) {
  place(e, left, top, width, height);
  e.define("Caption", Value::text(caption));
  e.define("ForeColor", Value::i32(foreColor));
  e.define("BackColor", Value::i32(backColor));
  e.define("BackStyle", Value::i16(opaque ? 1 : 0));
  e.define("Alignment", Value::i16(alignment));
  font(e, fontSize);
}

void shape(Element& e, float left, float top, float width, float height, std::int32_t colour) {
  place(e, left, top, width, height);
  e.define("FillColor", Value::i32(colour));
  e.define("BorderColor", Value::i32(colour));
}

void key(Element& e, float left, float top, float width, float height) {
  place(e, left, top, width, height);
  for (const char* p : {"Pressed", "Operable", "Enabled", "Refresh"})
    e.define(p, Value::flag(std::string_view(p) != "Pressed" && std::string_view(p) != "Refresh"));
  e.define("Text", Value::text(""));
  e.define("BaseColor", Value::i32(rgb(0, 128, 128)));
  e.define("LightColor", Value::i32(rgb(0, 176, 176)));
  e.define("HighlightColor", Value::i32(rgb(0, 192, 192)));
  e.define("ShadowColor", Value::i32(rgb(0, 96, 64)));
  font(e, 15.75f);  // the caption font of the maker's key
}

}  // namespace

Elements::Elements()
    : surface(Kind::Surface, "UserControl", 0, &journal),
      Header(Kind::Header, "Header", 0, &journal),
      Ueberschrift(Kind::TextIndex, "Ueberschrift", 0, &journal),
      SchichtTaste(Kind::Key, "SchichtTaste", 8, &journal),
      DatumAnzeige(Kind::Label, "DatumAnzeige", 0, &journal),
      ZeitAnzeige(Kind::Label, "ZeitAnzeige", 0, &journal),
      AuswahlTaste(Kind::Key, "AuswahlTaste", 3, &journal),
      ZoomTaste(Kind::Key, "ZoomTaste", 2, &journal),
      SortTaste(Kind::Key, "SortTaste", 2, &journal),
      Scala(Kind::Label, "Scala", 4, &journal),
      AuswurfVerdecken(Kind::PictureBox, "AuswurfVerdecken", 0, &journal),
      ScrollBar(Kind::ScrollBar, "ScrollBar", 0, &journal),
      Fusszeile(Kind::Footer, "Fusszeile", 0, &journal),
      QMVShiftSelect(Kind::ShiftSelect, "QMVShiftSelect", 0, &journal),
      VWLanguage(Kind::LanguageSelect, "VWLanguage", 0, &journal),
      MTaste(Kind::Key, "MTaste", kRows, &journal),
      Nummer(Kind::Label, "Nummer", kRows, &journal),
      Bezeichnung(Kind::Label, "Bezeichnung", kRows, &journal),
      BalkenZeit(Kind::Shape, "BalkenZeit", kRows, &journal),
      BalkenAnzahl(Kind::Shape, "BalkenAnzahl", kRows, &journal),
      Zahl(Kind::Label, "Zahl", kRows, &journal),
      Zeit(Kind::Label, "Zeit", kRows, &journal),
      MTBF(Kind::Label, "MTBF", kRows, &journal),
      MPBF(Kind::Label, "MPBF", kRows, &journal),
      HinterGrund(Kind::Shape, "HinterGrund", 7, &journal) {
  place(surface, 0, 0, 19200, 15360);
  surface.define("BackColor", Value::i32(rgb(0, 128, 128)));

  // Header area and key row.
  place(Header, 0, 0, 19200, 1560);
  place(Ueberschrift, 0, 1560, 19200, 680);
  Ueberschrift.define("TextKey", Value::text(""));
  Ueberschrift.define("FontClass", Value::text(""));
  Ueberschrift.define("Alignment", Value::i16(kAlignCentre));
  Ueberschrift.define("BackColor", Value::i32(rgb(0, 128, 128)));
  Ueberschrift.define("ForeColor", Value::i32(kWhite));
  font(Ueberschrift, 20.25f);
  // The shift keys carry their number as design caption; the archive key's is replaced by its picture.
  for (int i = 1; i <= 8; ++i) {
    key(SchichtTaste(i), 9735.0f - 660.0f * static_cast<float>(i - 1), 2445, 645, 660);
    SchichtTaste(i).define("Text", Value::text(std::to_string(i)));
  }
  label(DatumAnzeige, 11250, 2505, 2625, 600, "", kWhite, kAlignCentre, 20.25f, rgb(192, 192, 192), true);
  label(ZeitAnzeige, 14685, 2505, 4290, 600, "", kWhite, kAlignCentre, 20.25f);
  const float modeLefts[] = {210, 885, 1560};
  for (int i = 1; i <= 3; ++i) key(AuswahlTaste(i), modeLefts[i - 1], 3555, 660, 660);
  key(ZoomTaste(1), 2565, 3555, 660, 660);
  key(ZoomTaste(2), 3240, 3555, 660, 660);
  key(SortTaste(1), 4245, 3555, 660, 660);
  key(SortTaste(2), 4920, 3555, 660, 660);
  const float scaleLefts[] = {7890, 9375, 11310, 12780};
  const std::int16_t scaleAlign[] = {kAlignLeft, kAlignCentre, kAlignCentre, kAlignRight};
  for (int i = 1; i <= 4; ++i)
    label(Scala(i), scaleLefts[i - 1], 3915, 900, 390, "0", kWhite, scaleAlign[i - 1], 15.75f);
  place(AuswurfVerdecken, 14865, 3870, 1230, 390);
  AuswurfVerdecken.define("BackColor", Value::i32(rgb(0, 128, 128)));
  place(ScrollBar, 18165, 4395, 810, 9105);
  ScrollBar.define("Position", Value::i16(1));
  ScrollBar.define("Range", Value::i16(19));
  ScrollBar.define("Refresh", Value::flag(false));
  ScrollBar.define("LineWidth", Value::i16(2));
  place(Fusszeile, 0, 13740, 19200, 1620);
  for (int i = 1; i <= 11; ++i) {
    Fusszeile.define(forms::indexed("KeyPicture", i), Value::text(""));
    Fusszeile.define(forms::indexed("KeyVisible", i), Value::flag(false));
    Fusszeile.define(forms::indexed("KeyCode", i), Value::i16(0));
  }
  place(QMVShiftSelect, 3000, 4500, 4500, 3000, false);
  QMVShiftSelect.define("Selection", Value::text(""));
  QMVShiftSelect.define("Prepared", Value::flag(false));
  QMVShiftSelect.define("MachineNumber", Value::i16(0));
  QMVShiftSelect.define("TypeAppendix", Value::text(""));
  QMVShiftSelect.define("ArchivDir", Value::text(""));
  QMVShiftSelect.define("DateFormat", Value::i16(0));
  QMVShiftSelect.define("MachinePrefix", Value::text(""));
  QMVShiftSelect.define("Active", Value::flag(false));
  VWLanguage.define("Visible", Value::flag(false));

  // Status table.
  const std::int32_t cyan = rgb(0, 255, 255), yellow = rgb(255, 255, 0);
  for (int k = 1; k <= kRows; ++k) {
    const float t = rowTop(k);
    key(MTaste(k), 270, t - 15, 435, 435);
    label(Nummer(k), 255, t, 1185, 405, "000", kWhite, kAlignRight, 15.75f);
    label(Bezeichnung(k), 1620, t, 6450, 405, "00000000", kWhite, kAlignLeft, 15.75f);
    shape(BalkenZeit(k), 8225, t - 30, 5010, 240, cyan);
    shape(BalkenAnzahl(k), 8225, t + 210, 5010, 225, yellow);
    label(Zahl(k), 13380, t, 825, 405, "0000", yellow, kAlignRight, 15.75f);
    label(Zeit(k), 14400, t, 1485, 405, "00:00:00", cyan, kAlignCentre, 15.75f);
    label(MTBF(k), 16080, t, 615, 405, "000", yellow, kAlignRight, 15.75f);
    label(MPBF(k), 16890, t, 1245, 405, "000000", cyan, kAlignRight, 15.75f);
  }
  const float stripeLefts[] = {240, 1575, 8220, 13320, 14340, 16020, 16830};
  const float stripeWidths[] = {1245, 6555, 5010, 930, 1590, 720, 1320};
  for (int k = 1; k <= 7; ++k) shape(HinterGrund(k), stripeLefts[k - 1], 4395, stripeWidths[k - 1], 465, rgb(128, 128, 255));
}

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
  for (ElementSet* set : {&BalkenZeit, &BalkenAnzahl, &MTaste, &Nummer, &Bezeichnung, &Zahl, &Zeit, &MTBF, &MPBF})
    for (auto& e : *set) visit(e);
  visit(ScrollBar);
  visit(Fusszeile);
  visit(VWLanguage);
  visit(QMVShiftSelect);
}

void Elements::forEach(const std::function<void(const forms::Element&)>& visit) const {
  const_cast<Elements*>(this)->forEach([&](forms::Element& e) { visit(e); });
}

}  // namespace qmv
