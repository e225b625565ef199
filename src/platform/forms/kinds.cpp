/*
 * Turns the element store into typed kinds. Each kind pairs an enum of slots with a table of names
 * in the same order and hands the table to Element's constructor. Its own constructor then defines
 * the properties it has, which fixes their types and initial values without a journal entry. After
 * that the accessors reach the values by slot through Element's typed getters and setters, so
 * writes are journalled and counted, and a slot that was never defined or is refused fails with a
 * Fault. Header and LanguageSelect have no slots of their own.
 */
#include "platform/forms/kinds.h"

#include <array>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/checked16.h"
#include "platform/fault.h"

// Sections: slots, fonts, one section per kind.

namespace qmv::forms {

namespace {

// --- slots ----------------------------------------------------------------------------------------

constexpr Slot kOwn = Element::kCommonCount;  // a kind's first slot

// A kind's slot table: the common properties, then the kind's own slots kOwn..kEnd-1 by name. A slot
// left without a name does not compile.
template <Slot kEnd>
constexpr std::array<std::string_view, kEnd> withCommon(
    const std::array<std::string_view, kEnd - kOwn>& own) {
  // Every entry starts as an empty view, and own entries missing from the caller's braces stay
  // empty as well, which is what the check below relies on.
  std::array<std::string_view, kEnd> all{};
  for (std::size_t i = 0; i < kOwn; ++i) all[i] = Element::kCommonNames[i];
  for (std::size_t i = 0; i < own.size(); ++i) {
    // The tables are constexpr, so reaching this throw makes the initialiser no constant
    // expression and stops the build. It catches a slot added to an enum without a name, but not
    // two names in the wrong order.
    if (own[i].empty()) throw std::logic_error("a slot without a name");
    // Own name i lands at slot kOwn + i. With eleven common slots (0 to 10), a label's "ForeColor"
    // is slot 11 and its "Alignment" slot 14.
    all[kOwn + i] = own[i];
  }
  return all;
}

// The maker's property names of each kind, as the host and the journal know them.
namespace surface {
enum : Slot { kBackColor = kOwn, kEnd };
constexpr auto kNames = withCommon<kEnd>({"BackColor"});
}  // namespace surface
namespace label {
// The enum and the name list below it are matched by position alone, so a new slot goes at the
// same place in both. A swap would compile and store values under the wrong property name. The
// same holds for every kind's pair.
enum : Slot { kForeColor = kOwn, kBackColor, kBackStyle, kAlignment, kEnd };
constexpr auto kNames = withCommon<kEnd>({"ForeColor", "BackColor", "BackStyle", "Alignment"});
}  // namespace label
namespace text_index {
enum : Slot { kTextKey = kOwn, kFontClass, kAlignment, kBackColor, kForeColor, kEnd };
constexpr auto kNames = withCommon<kEnd>({"TextKey", "FontClass", "Alignment", "BackColor", "ForeColor"});
}  // namespace text_index
namespace shape {
enum : Slot { kFillColor = kOwn, kBorderColor, kEnd };
constexpr auto kNames = withCommon<kEnd>({"FillColor", "BorderColor"});
}  // namespace shape
namespace picture_box {
enum : Slot { kBackColor = kOwn, kEnd };
constexpr auto kNames = withCommon<kEnd>({"BackColor"});
}  // namespace picture_box
namespace key {
// Pressed, Operable and Enabled in the order of KeyState.
enum : Slot {
  // Key::state and Key::setState add a KeyState's number to kPressed, so these three stay first,
  // adjacent and in this order.
  kPressed = kOwn,
  kOperable,
  kEnabled,
  kRefresh,
  kText,
  kBaseColor,
  kLightColor,
  kHighlightColor,
  kShadowColor,
  kEnd
};
constexpr auto kNames = withCommon<kEnd>({"Pressed", "Operable", "Enabled", "Refresh", "Text", "BaseColor",
                                          "LightColor", "HighlightColor", "ShadowColor"});
}  // namespace key
namespace scroll_bar {
enum : Slot { kPosition = kOwn, kRange, kRefresh, kLineWidth, kEnd };
constexpr auto kNames = withCommon<kEnd>({"Position", "Range", "Refresh", "LineWidth"});
}  // namespace scroll_bar
namespace footer {
// Key k's picture, visibility and code are the slots kOwn + 3 (k - 1) + 0, 1 and 2.
enum : Slot { kKeyPicture, kKeyVisible, kKeyCode, kPerKey };
// In the order of the enum above, whose values are offsets within one key's group of three and not
// slots themselves. slot() turns them into slots.
constexpr std::string_view kKeyNames[] = {"KeyPicture", "KeyVisible", "KeyCode"};
std::span<const std::string_view> names() {
  // The numbered names are built at run time, so this table cannot be constexpr like the others.
  // The strings need an owner that outlives every footer, because the table holds only views of
  // them.
  static const std::vector<std::string> indexedNames = [] {
    std::vector<std::string> out;
    // Keys outside, properties inside: this nesting gives the layout that slot() computes,
    // KeyPicture(1), KeyVisible(1), KeyCode(1), KeyPicture(2) and so on.
    for (int k = 1; k <= Footer::kKeys; ++k)
      for (std::string_view name : kKeyNames) out.push_back(indexed(name, k));
    return out;
  }();
  // Built only once indexedNames is complete. Views taken while that vector was still growing
  // could dangle when its strings moved.
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> out(Element::kCommonNames.begin(), Element::kCommonNames.end());
    out.insert(out.end(), indexedNames.begin(), indexedNames.end());
    return out;
  }();
  // The span points into a static vector that is never changed afterwards, as Element requires of
  // its names.
  return all;
}
// Keys outside 1..kKeys are a subscript fault.
Slot slot(int key, Slot property) {
  // Tested before the arithmetic, since a key of 0 would otherwise land on a common property's
  // slot and a key that is too large beyond the table.
  if (key < 1 || key > Footer::kKeys) throw Fault::subscript();
  // With kOwn = 11, key 1 has slots 11 to 13, and the code of key 2 is 11 + 3 * 1 + 2 = 16. The
  // result has to fit Slot's 8 bits, which limits how far kKeys can grow.
  return static_cast<Slot>(kOwn + kPerKey * (key - 1) + property);
}
}  // namespace footer
namespace shift_select {
enum : Slot {
  kSelection = kOwn,
  kPrepared,
  kMachineNumber,
  kTypeAppendix,
  kArchivDir,
  kDateFormat,
  kMachinePrefix,
  kActive,
  kEnd
};
constexpr auto kNames = withCommon<kEnd>({"Selection", "Prepared", "MachineNumber", "TypeAppendix",
                                          "ArchivDir", "DateFormat", "MachinePrefix", "Active"});
}  // namespace shift_select

// Not a stored property and in no slot table. It is the name under which a test refuses the
// lookup, checked by hand in LanguageSelect::LookupText.
constexpr std::string_view kLookupText = "LookupText";

// 128 * 256 + 128 * 65536 = 8421376, the initial back colour of several kinds and the base colour
// of a key.
constexpr Colour kTeal = rgb(0, 128, 128);

}  // namespace

// --- fonts ----------------------------------------------------------------------------------------

std::string ConstFont::name() const { return e_.text(Element::kFontName); }
float ConstFont::size() const { return e_.number(Element::kFontSize); }
bool ConstFont::bold() const { return e_.flag(Element::kFontBold); }
std::int16_t ConstFont::weight() const { return e_.integer(Element::kFontWeight); }
std::int16_t ConstFont::charset() const { return e_.integer(Element::kFontCharset); }
void Font::setName(std::string_view name) { e_.setText(Element::kFontName, name); }
void Font::setSize(float points) { e_.setNumber(Element::kFontSize, points); }
// Writes Font.Bold alone. Font.Weight is a separate property and keeps its value, and setWeight
// leaves the bold flag alone in the same way.
void Font::setBold(bool bold) { e_.setFlag(Element::kFontBold, bold); }
void Font::setWeight(std::int16_t weight) { e_.setInteger(Element::kFontWeight, weight); }
void Font::setCharset(std::int16_t charset) { e_.setInteger(Element::kFontCharset, charset); }

WithFont::WithFont(Kind kind, std::string name, std::int16_t index, Journal* journal,
                   std::span<const std::string_view> names)
    : Element(kind, std::move(name), index, journal, names) {}

// --- Surface --------------------------------------------------------------------------------------

Surface::Surface(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal, surface::kNames) {
  definePlacement();
  // The type given here is the property's type from now on: a later write of another type is
  // converted to it or fails. Initial values therefore use the same Value type as the setter, here
  // i32 as in setColor.
  define(surface::kBackColor, Value::i32(kTeal));
}
Colour Surface::backColor() const { return color(surface::kBackColor); }
void Surface::setBackColor(Colour c) { setColor(surface::kBackColor, c); }

// --- Label ----------------------------------------------------------------------------------------

Label::Label(std::string name, std::int16_t index, Journal* journal)
    : WithFont(kKind, std::move(name), index, journal, label::kNames) {
  definePlacement();
  define(kCaption, Value::text(""));
  define(label::kForeColor, Value::i32(0));
  define(label::kBackColor, Value::i32(rgb(255, 255, 255)));
  define(label::kBackStyle, Value::i16(0));
  define(label::kAlignment, Value::i16(static_cast<std::int16_t>(Alignment::Left)));
  defineFont(8.25f);
}
Colour Label::foreColor() const { return color(label::kForeColor); }
void Label::setForeColor(Colour c) { setColor(label::kForeColor, c); }
Colour Label::backColor() const { return color(label::kBackColor); }
void Label::setBackColor(Colour c) { setColor(label::kBackColor, c); }
// Any style other than 0 counts as opaque, while setOpaque writes only 0 or 1. The back colour is
// stored independently and survives a switch to transparent and back.
bool Label::opaque() const { return integer(label::kBackStyle) != 0; }
void Label::setOpaque(bool opaque) { setInteger(label::kBackStyle, opaque ? 1 : 0); }
// The stored number is cast without a range check, so a value outside 0 to 2 written by name comes
// back as an Alignment that matches no enumerator.
Alignment Label::alignment() const { return static_cast<Alignment>(integer(label::kAlignment)); }
void Label::setAlignment(Alignment a) { setInteger(label::kAlignment, static_cast<std::int16_t>(a)); }

// --- TextIndex ------------------------------------------------------------------------------------

TextIndex::TextIndex(std::string name, std::int16_t index, Journal* journal)
    : WithFont(kKind, std::move(name), index, journal, text_index::kNames) {
  definePlacement();
  // A text index stores a key and a font class, not a caption. Its Caption slot stays undefined,
  // so caption() fails on this kind.
  define(text_index::kTextKey, Value::text(""));
  define(text_index::kFontClass, Value::text(""));
  define(text_index::kAlignment, Value::i16(static_cast<std::int16_t>(Alignment::Left)));
  define(text_index::kBackColor, Value::i32(kTeal));
  define(text_index::kForeColor, Value::i32(rgb(255, 255, 255)));
  defineFont(8.25f);
}
std::string TextIndex::textKey() const { return text(text_index::kTextKey); }
void TextIndex::setTextKey(std::string_view key) { setText(text_index::kTextKey, key); }
std::string TextIndex::fontClass() const { return text(text_index::kFontClass); }
void TextIndex::setFontClass(std::string_view fontClass) { setText(text_index::kFontClass, fontClass); }
Colour TextIndex::foreColor() const { return color(text_index::kForeColor); }
void TextIndex::setForeColor(Colour c) { setColor(text_index::kForeColor, c); }
Colour TextIndex::backColor() const { return color(text_index::kBackColor); }
void TextIndex::setBackColor(Colour c) { setColor(text_index::kBackColor, c); }
Alignment TextIndex::alignment() const {
  const std::int16_t a = integer(text_index::kAlignment);
  // Stored values 3 to 5 are the mirrored forms of 0 to 2. A stored 4 reads as 4 - 3 = 1, Right,
  // and mirrored() tells it apart from a plain 1. Other values pass through unchanged.
  return static_cast<Alignment>(a >= 3 && a <= 5 ? a - 3 : a);
}
bool TextIndex::mirrored() const {
  const std::int16_t a = integer(text_index::kAlignment);
  return a >= 3 && a <= 5;
}
bool TextIndex::canMirror() const {
  const std::int16_t a = integer(text_index::kAlignment);
  // True only for the three plain alignments, those that still give a value in 3 to 5 when
  // mirror() adds 3.
  return a >= 0 && a <= 2;
}
void TextIndex::setAlignment(Alignment a) {
  // Stores the plain number, so setting an alignment also drops the mirroring.
  setInteger(text_index::kAlignment, static_cast<std::int16_t>(a));
}
// Expects canMirror() to hold and does not test it. From 1 the first call stores 4, still Right
// but mirrored; a second would store 7, which mirrored() does not recognise.
void TextIndex::mirror() { setInteger(text_index::kAlignment, add16(integer(text_index::kAlignment), 3)); }

// --- Shape ----------------------------------------------------------------------------------------

Shape::Shape(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal, shape::kNames) {
  definePlacement();
  define(shape::kFillColor, Value::i32(0));
  define(shape::kBorderColor, Value::i32(0));
}
Colour Shape::fillColor() const { return color(shape::kFillColor); }
void Shape::setFillColor(Colour c) { setColor(shape::kFillColor, c); }
Colour Shape::borderColor() const { return color(shape::kBorderColor); }
void Shape::setBorderColor(Colour c) { setColor(shape::kBorderColor, c); }

// --- PictureBox -----------------------------------------------------------------------------------

PictureBox::PictureBox(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal, picture_box::kNames) {
  definePlacement();
  define(picture_box::kBackColor, Value::i32(kTeal));
}
Colour PictureBox::backColor() const { return color(picture_box::kBackColor); }
void PictureBox::setBackColor(Colour c) { setColor(picture_box::kBackColor, c); }

// --- Key ------------------------------------------------------------------------------------------

Key::Key(std::string name, std::int16_t index, Journal* journal)
    : WithFont(kKind, std::move(name), index, journal, key::kNames) {
  definePlacement();
  // With these values and the visibility from definePlacement, a new key is usable() at once.
  define(key::kPressed, Value::flag(false));
  define(key::kOperable, Value::flag(true));
  define(key::kEnabled, Value::flag(true));
  define(key::kRefresh, Value::flag(false));
  define(key::kText, Value::text(""));
  define(key::kBaseColor, Value::i32(kTeal));
  // The shades are four independent properties. Changing the base colour does not recompute the
  // other three.
  define(key::kLightColor, Value::i32(rgb(0, 176, 176)));
  define(key::kHighlightColor, Value::i32(rgb(0, 192, 192)));
  define(key::kShadowColor, Value::i32(rgb(0, 96, 64)));
  defineFont(15.75f);  // the caption font of the maker's key
}
// KeyState's numbers are offsets from kPressed: state 1 reads slot 12, "Operable". A new state
// needs its slot inside this run.
bool Key::state(KeyState s) const { return flag(static_cast<Slot>(key::kPressed + static_cast<int>(s))); }
void Key::setState(KeyState s, bool on) {
  setFlag(static_cast<Slot>(key::kPressed + static_cast<int>(s)), on);
}
// Raises a flag that refreshAsked() reports; nothing is painted here. Asking again while it is set
// still counts as a write in changes().
void Key::refresh() { setFlag(key::kRefresh, true); }
bool Key::refreshAsked() const { return flag(key::kRefresh); }
// Qualified because Key::text hides Element's slot reader of the same name, as setText does below.
// The text lives in the key's own "Text" property, not in Caption, which a key does not define.
std::string Key::text() const { return Element::text(key::kText); }
void Key::setText(std::string_view text) { Element::setText(key::kText, text); }
Colour Key::baseColor() const { return color(key::kBaseColor); }
Colour Key::lightColor() const { return color(key::kLightColor); }
Colour Key::highlightColor() const { return color(key::kHighlightColor); }
Colour Key::shadowColor() const { return color(key::kShadowColor); }
void Key::setBaseColor(Colour c) { setColor(key::kBaseColor, c); }
void Key::setLightColor(Colour c) { setColor(key::kLightColor, c); }
void Key::setHighlightColor(Colour c) { setColor(key::kHighlightColor, c); }
void Key::setShadowColor(Colour c) { setColor(key::kShadowColor, c); }
// Evaluated left to right and stopped at the first false, so a refused Enabled or Operable goes
// unnoticed on a hidden key.
bool Key::usable() const { return visible() && enabled() && operable(); }
void Key::click() const {
  // A key without a handler ignores the click. usable() is not consulted, so a caller that wants
  // only usable keys to react asks it first. The handler gets the element's index, which tells the
  // keys of a set apart.
  if (onClick) onClick(index());
}

// --- ScrollBar ------------------------------------------------------------------------------------

ScrollBar::ScrollBar(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal, scroll_bar::kNames) {
  definePlacement();
  define(scroll_bar::kPosition, Value::i16(1));
  // Position and range are stored independently: neither setter clamps one against the other.
  define(scroll_bar::kRange, Value::i16(19));
  define(scroll_bar::kRefresh, Value::flag(false));
  define(scroll_bar::kLineWidth, Value::i16(2));
}
std::int16_t ScrollBar::position() const { return integer(scroll_bar::kPosition); }
void ScrollBar::setPosition(std::int16_t position) { setInteger(scroll_bar::kPosition, position); }
std::int16_t ScrollBar::range() const { return integer(scroll_bar::kRange); }
void ScrollBar::setRange(std::int16_t range) { setInteger(scroll_bar::kRange, range); }
std::int16_t ScrollBar::lineWidth() const { return integer(scroll_bar::kLineWidth); }
void ScrollBar::setLineWidth(std::int16_t pixels) { setInteger(scroll_bar::kLineWidth, pixels); }
void ScrollBar::refresh() { setFlag(scroll_bar::kRefresh, true); }
bool ScrollBar::refreshAsked() const { return flag(scroll_bar::kRefresh); }

// --- Header ---------------------------------------------------------------------------------------

Header::Header(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  definePlacement();
}

// --- Footer ---------------------------------------------------------------------------------------

Footer::Footer(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal, footer::names()) {
  definePlacement();
  for (int k = 1; k <= kKeys; ++k) {
    // All three properties of every key are defined here, so the accessors below fail only for a
    // key number outside 1 to kKeys or for a refused property.
    define(footer::slot(k, footer::kKeyPicture), Value::text(""));
    define(footer::slot(k, footer::kKeyVisible), Value::flag(false));
    define(footer::slot(k, footer::kKeyCode), Value::i16(0));
  }
}
std::string Footer::keyPicture(int key) const { return text(footer::slot(key, footer::kKeyPicture)); }
void Footer::setKeyPicture(int key, std::string_view relativeName) {
  // Stores the name as text and loads no picture. slot() throws on a bad key before anything is
  // written.
  setText(footer::slot(key, footer::kKeyPicture), relativeName);
}
bool Footer::keyVisible(int key) const { return flag(footer::slot(key, footer::kKeyVisible)); }
void Footer::setKeyVisible(int key, bool visible) {
  setFlag(footer::slot(key, footer::kKeyVisible), visible);
}
std::int16_t Footer::keyCode(int key) const { return integer(footer::slot(key, footer::kKeyCode)); }
void Footer::setKeyCode(int key, std::int16_t code) { setInteger(footer::slot(key, footer::kKeyCode), code); }

// --- ShiftSelect ----------------------------------------------------------------------------------

ShiftSelect::ShiftSelect(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal, shift_select::kNames) {
  definePlacement();
  // These are plain stored values. Setting one does not touch another, so writing a selection
  // leaves Prepared and Active as they were.
  define(shift_select::kSelection, Value::text(""));
  define(shift_select::kPrepared, Value::flag(false));
  define(shift_select::kMachineNumber, Value::i16(0));
  define(shift_select::kTypeAppendix, Value::text(""));
  define(shift_select::kArchivDir, Value::text(""));
  define(shift_select::kDateFormat, Value::i16(0));
  define(shift_select::kMachinePrefix, Value::text(""));
  define(shift_select::kActive, Value::flag(false));
}
std::string ShiftSelect::selection() const { return text(shift_select::kSelection); }
void ShiftSelect::setSelection(std::string_view selection) { setText(shift_select::kSelection, selection); }
bool ShiftSelect::prepared() const { return flag(shift_select::kPrepared); }
void ShiftSelect::setPrepared(bool prepared) { setFlag(shift_select::kPrepared, prepared); }
bool ShiftSelect::active() const { return flag(shift_select::kActive); }
void ShiftSelect::setActive(bool active) { setFlag(shift_select::kActive, active); }
std::int16_t ShiftSelect::machineNumber() const { return integer(shift_select::kMachineNumber); }
void ShiftSelect::setMachineNumber(std::int16_t machine) {
  setInteger(shift_select::kMachineNumber, machine);
}
std::string ShiftSelect::machinePrefix() const { return text(shift_select::kMachinePrefix); }
void ShiftSelect::setMachinePrefix(std::string_view prefix) { setText(shift_select::kMachinePrefix, prefix); }
std::string ShiftSelect::typeAppendix() const { return text(shift_select::kTypeAppendix); }
void ShiftSelect::setTypeAppendix(std::string_view appendix) {
  setText(shift_select::kTypeAppendix, appendix);
}
std::string ShiftSelect::archivDir() const { return text(shift_select::kArchivDir); }
void ShiftSelect::setArchivDir(std::string_view folder) { setText(shift_select::kArchivDir, folder); }
std::int16_t ShiftSelect::dateFormat() const { return integer(shift_select::kDateFormat); }
void ShiftSelect::setDateFormat(std::int16_t format) { setInteger(shift_select::kDateFormat, format); }

// --- LanguageSelect -------------------------------------------------------------------------------

LanguageSelect::LanguageSelect(std::string name, std::int16_t index, Journal* journal)
    : Element(kKind, std::move(name), index, journal) {
  // Placement is left undefined, so placed() is false and left() or width() would fail. Visible is
  // defined all the same, so that code asking any element for its visibility gets false and not a
  // Fault.
  define(kVisible, Value::flag(false));  // a selector without a place on the page
}
std::string LanguageSelect::LookupText(const std::string& key) const {
  std::string text;
  // Goes through the overload below, so both forms fail in the same cases.
  LookupText(key, text);
  return text;
}
void LanguageSelect::LookupText(const std::string& key, std::string& text) const {
  // The lookup bypasses the slots, where refusals normally take effect, so it has to be checked
  // explicitly. It comes first, so that a refusal is reported even when no lookup is set.
  check(kLookupText);
  // Calling an empty std::function would throw std::bad_function_call; this reports a Fault like
  // the other failures of an element. In both failing cases the caller's text is left untouched.
  if (!lookup) throw Fault::objectNotSet();
  lookup(key, text);
}

}  // namespace qmv::forms
