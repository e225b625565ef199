#include "platform/forms/kinds.h"

#include "platform/checked16.h"
#include "platform/fault.h"

// Sections: property names, fonts, one section per kind.

namespace qmv::forms {

namespace {

// --- property names -------------------------------------------------------------------------------

// The maker's property names, as the host and the journal know them.
constexpr std::string_view kFontName = "Font.Name", kFontSize = "Font.Size", kFontBold = "Font.Bold",
                           kFontWeight = "Font.Weight", kFontCharset = "Font.Charset";
constexpr std::string_view kForeColor = "ForeColor", kBackColor = "BackColor", kBackStyle = "BackStyle",
                           kAlignment = "Alignment", kLabelCaption = "Caption";
constexpr std::string_view kTextKey = "TextKey", kFontClass = "FontClass";
constexpr std::string_view kFillColor = "FillColor", kBorderColor = "BorderColor";
constexpr std::string_view kPressed = "Pressed", kOperable = "Operable", kEnabled = "Enabled",
                           kRefresh = "Refresh", kText = "Text", kBaseColor = "BaseColor",
                           kLightColor = "LightColor", kHighlightColor = "HighlightColor",
                           kShadowColor = "ShadowColor";
constexpr std::string_view kPosition = "Position", kRange = "Range", kLineWidth = "LineWidth";
constexpr std::string_view kKeyPicture = "KeyPicture", kKeyVisible = "KeyVisible", kKeyCode = "KeyCode";
constexpr std::string_view kSelection = "Selection", kPrepared = "Prepared", kMachineNumber = "MachineNumber",
                           kTypeAppendix = "TypeAppendix", kArchivDir = "ArchivDir",
                           kDateFormat = "DateFormat", kMachinePrefix = "MachinePrefix", kActive = "Active";
constexpr std::string_view kLookupText = "LookupText";

constexpr std::string_view kStateNames[] = {kPressed, kOperable, kEnabled};

constexpr const char* kDefaultFont = "Lucida Sans Unicode";
constexpr Colour kTeal = rgb(0, 128, 128);

// Left, Top, Width, Height and Visible of a placed element, all zero and shown.
void definePlacement(Element& e) {
  for (std::string_view p : {"Left", "Top", "Width", "Height"}) e.define(p, Value::single(0));
  e.define("Visible", Value::flag(true));
}

void defineFont(Element& e, float size) {
  e.define(kFontName, Value::text(kDefaultFont));
  e.define(kFontSize, Value::single(size));
  e.define(kFontBold, Value::flag(true));
  e.define(kFontWeight, Value::i16(700));
  e.define(kFontCharset, Value::i16(0));
}

// A footer key's property, "KeyPicture(3)"; keys outside 1..kKeys are a subscript fault.
std::string footerProperty(std::string_view property, int key) {
  if (key < 1 || key > Footer::kKeys) throw Fault::subscript();
  return indexed(property, key);
}

}  // namespace

// --- fonts ----------------------------------------------------------------------------------------

std::string ConstFont::name() const { return e_.text(kFontName); }
float ConstFont::size() const { return e_.number(kFontSize); }
bool ConstFont::bold() const { return e_.flag(kFontBold); }
std::int16_t ConstFont::weight() const { return e_.integer(kFontWeight); }
std::int16_t ConstFont::charset() const { return e_.integer(kFontCharset); }
void Font::setName(std::string_view name) { e_.setText(kFontName, name); }
void Font::setSize(float points) { e_.set(kFontSize, Value::single(points)); }
void Font::setBold(bool bold) { e_.setFlag(kFontBold, bold); }
void Font::setWeight(std::int16_t weight) { e_.setInteger(kFontWeight, weight); }
void Font::setCharset(std::int16_t charset) { e_.setInteger(kFontCharset, charset); }

WithFont::WithFont(Kind kind, std::string name, std::int16_t index, Journal* journal)
    : Element(kind, std::move(name), index, journal) {}

// --- Surface --------------------------------------------------------------------------------------

Surface::Surface(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kBackColor, Value::i32(kTeal));
}
Colour Surface::backColor() const { return color(kBackColor); }
void Surface::setBackColor(Colour c) { setColor(kBackColor, c); }

// --- Label ----------------------------------------------------------------------------------------

Label::Label(std::string name, std::int16_t index, Journal* journal)
    : WithFont(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kLabelCaption, Value::text(""));
  define(kForeColor, Value::i32(0));
  define(kBackColor, Value::i32(rgb(255, 255, 255)));
  define(kBackStyle, Value::i16(0));
  define(kAlignment, Value::i16(static_cast<std::int16_t>(Alignment::Left)));
  defineFont(*this, 8.25f);
}
Colour Label::foreColor() const { return color(kForeColor); }
void Label::setForeColor(Colour c) { setColor(kForeColor, c); }
Colour Label::backColor() const { return color(kBackColor); }
void Label::setBackColor(Colour c) { setColor(kBackColor, c); }
bool Label::opaque() const { return integer(kBackStyle) != 0; }
void Label::setOpaque(bool opaque) { setInteger(kBackStyle, opaque ? 1 : 0); }
Alignment Label::alignment() const { return static_cast<Alignment>(integer(kAlignment)); }
void Label::setAlignment(Alignment a) { setInteger(kAlignment, static_cast<std::int16_t>(a)); }

// --- TextIndex ------------------------------------------------------------------------------------

TextIndex::TextIndex(std::string name, std::int16_t index, Journal* journal)
    : WithFont(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kTextKey, Value::text(""));
  define(kFontClass, Value::text(""));
  define(kAlignment, Value::i16(static_cast<std::int16_t>(Alignment::Left)));
  define(kBackColor, Value::i32(kTeal));
  define(kForeColor, Value::i32(rgb(255, 255, 255)));
  defineFont(*this, 8.25f);
}
std::string TextIndex::textKey() const { return text(kTextKey); }
void TextIndex::setTextKey(std::string_view key) { setText(kTextKey, key); }
std::string TextIndex::fontClass() const { return text(kFontClass); }
void TextIndex::setFontClass(std::string_view fontClass) { setText(kFontClass, fontClass); }
Colour TextIndex::foreColor() const { return color(kForeColor); }
void TextIndex::setForeColor(Colour c) { setColor(kForeColor, c); }
Colour TextIndex::backColor() const { return color(kBackColor); }
void TextIndex::setBackColor(Colour c) { setColor(kBackColor, c); }
Alignment TextIndex::alignment() const {
  const std::int16_t a = integer(kAlignment);
  return static_cast<Alignment>(a >= 3 && a <= 5 ? a - 3 : a);
}
bool TextIndex::mirrored() const {
  const std::int16_t a = integer(kAlignment);
  return a >= 3 && a <= 5;
}
bool TextIndex::canMirror() const {
  const std::int16_t a = integer(kAlignment);
  return a >= 0 && a <= 2;
}
void TextIndex::setAlignment(Alignment a) { setInteger(kAlignment, static_cast<std::int16_t>(a)); }
void TextIndex::mirror() { setInteger(kAlignment, add16(integer(kAlignment), 3)); }

// --- Shape ----------------------------------------------------------------------------------------

Shape::Shape(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kFillColor, Value::i32(0));
  define(kBorderColor, Value::i32(0));
}
Colour Shape::fillColor() const { return color(kFillColor); }
void Shape::setFillColor(Colour c) { setColor(kFillColor, c); }
Colour Shape::borderColor() const { return color(kBorderColor); }
void Shape::setBorderColor(Colour c) { setColor(kBorderColor, c); }

// --- PictureBox -----------------------------------------------------------------------------------

PictureBox::PictureBox(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kBackColor, Value::i32(kTeal));
}
Colour PictureBox::backColor() const { return color(kBackColor); }
void PictureBox::setBackColor(Colour c) { setColor(kBackColor, c); }

// --- Key ------------------------------------------------------------------------------------------

Key::Key(std::string name, std::int16_t index, Journal* journal)
    : WithFont(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kPressed, Value::flag(false));
  define(kOperable, Value::flag(true));
  define(kEnabled, Value::flag(true));
  define(kRefresh, Value::flag(false));
  define(kText, Value::text(""));
  define(kBaseColor, Value::i32(kTeal));
  define(kLightColor, Value::i32(rgb(0, 176, 176)));
  define(kHighlightColor, Value::i32(rgb(0, 192, 192)));
  define(kShadowColor, Value::i32(rgb(0, 96, 64)));
  defineFont(*this, 15.75f);  // the caption font of the maker's key
}
bool Key::state(KeyState s) const { return flag(kStateNames[static_cast<int>(s)]); }
void Key::setState(KeyState s, bool on) { setFlag(kStateNames[static_cast<int>(s)], on); }
void Key::refresh() { setFlag(kRefresh, true); }
std::string Key::text() const { return Element::text(kText); }
void Key::setText(std::string_view text) { Element::setText(kText, text); }
Colour Key::baseColor() const { return color(kBaseColor); }
Colour Key::lightColor() const { return color(kLightColor); }
Colour Key::highlightColor() const { return color(kHighlightColor); }
Colour Key::shadowColor() const { return color(kShadowColor); }
void Key::setBaseColor(Colour c) { setColor(kBaseColor, c); }
void Key::setLightColor(Colour c) { setColor(kLightColor, c); }
void Key::setHighlightColor(Colour c) { setColor(kHighlightColor, c); }
void Key::setShadowColor(Colour c) { setColor(kShadowColor, c); }
bool Key::usable() const { return visible() && enabled() && operable(); }
void Key::click() const {
  if (onClick) onClick(index());
}

// --- ScrollBar ------------------------------------------------------------------------------------

ScrollBar::ScrollBar(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kPosition, Value::i16(1));
  define(kRange, Value::i16(19));
  define(kRefresh, Value::flag(false));
  define(kLineWidth, Value::i16(2));
}
std::int16_t ScrollBar::position() const { return integer(kPosition); }
void ScrollBar::setPosition(std::int16_t position) { setInteger(kPosition, position); }
std::int16_t ScrollBar::range() const { return integer(kRange); }
void ScrollBar::setRange(std::int16_t range) { setInteger(kRange, range); }
std::int16_t ScrollBar::lineWidth() const { return integer(kLineWidth); }
void ScrollBar::setLineWidth(std::int16_t pixels) { setInteger(kLineWidth, pixels); }
void ScrollBar::refresh() { setFlag(kRefresh, true); }

// --- Header ---------------------------------------------------------------------------------------

Header::Header(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement(*this);
}

// --- Footer ---------------------------------------------------------------------------------------

Footer::Footer(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  for (int i = 1; i <= kKeys; ++i) {
    define(indexed(kKeyPicture, i), Value::text(""));
    define(indexed(kKeyVisible, i), Value::flag(false));
    define(indexed(kKeyCode, i), Value::i16(0));
  }
}
std::string Footer::keyPicture(int key) const { return text(footerProperty(kKeyPicture, key)); }
void Footer::setKeyPicture(int key, std::string_view relativeName) {
  setText(footerProperty(kKeyPicture, key), relativeName);
}
bool Footer::keyVisible(int key) const { return flag(footerProperty(kKeyVisible, key)); }
void Footer::setKeyVisible(int key, bool visible) { setFlag(footerProperty(kKeyVisible, key), visible); }
std::int16_t Footer::keyCode(int key) const { return integer(footerProperty(kKeyCode, key)); }
void Footer::setKeyCode(int key, std::int16_t code) { setInteger(footerProperty(kKeyCode, key), code); }

// --- ShiftSelect ----------------------------------------------------------------------------------

ShiftSelect::ShiftSelect(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement(*this);
  define(kSelection, Value::text(""));
  define(kPrepared, Value::flag(false));
  define(kMachineNumber, Value::i16(0));
  define(kTypeAppendix, Value::text(""));
  define(kArchivDir, Value::text(""));
  define(kDateFormat, Value::i16(0));
  define(kMachinePrefix, Value::text(""));
  define(kActive, Value::flag(false));
}
std::string ShiftSelect::selection() const { return text(kSelection); }
void ShiftSelect::setSelection(std::string_view selection) { setText(kSelection, selection); }
bool ShiftSelect::prepared() const { return flag(kPrepared); }
void ShiftSelect::setPrepared(bool prepared) { setFlag(kPrepared, prepared); }
bool ShiftSelect::active() const { return flag(kActive); }
void ShiftSelect::setActive(bool active) { setFlag(kActive, active); }
std::int16_t ShiftSelect::machineNumber() const { return integer(kMachineNumber); }
void ShiftSelect::setMachineNumber(std::int16_t machine) { setInteger(kMachineNumber, machine); }
std::string ShiftSelect::machinePrefix() const { return text(kMachinePrefix); }
void ShiftSelect::setMachinePrefix(std::string_view prefix) { setText(kMachinePrefix, prefix); }
std::string ShiftSelect::typeAppendix() const { return text(kTypeAppendix); }
void ShiftSelect::setTypeAppendix(std::string_view appendix) { setText(kTypeAppendix, appendix); }
std::string ShiftSelect::archivDir() const { return text(kArchivDir); }
void ShiftSelect::setArchivDir(std::string_view folder) { setText(kArchivDir, folder); }
std::int16_t ShiftSelect::dateFormat() const { return integer(kDateFormat); }
void ShiftSelect::setDateFormat(std::int16_t format) { setInteger(kDateFormat, format); }

// --- LanguageSelect -------------------------------------------------------------------------------

LanguageSelect::LanguageSelect(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  define("Visible", Value::flag(false));  // a selector without a place on the page
}
std::string LanguageSelect::LookupText(const std::string& key) const {
  check(kLookupText);
  if (!lookup) throw Fault::objectNotSet();
  return lookup(key);
}

}  // namespace qmv::forms
