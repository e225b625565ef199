/*
 * Keeps an element's properties as name and value pairs sorted by name, with a slot table beside
 * them for quick access. Each slot holds the place of its property and a pointer to the value, so
 * whatever inserts a property or changes the refusals must end in bind. Writes convert the new
 * value to the type the property already has, store it and then pass it to record. The journal's
 * entries can be filtered by element, property and index.
 */
#include "platform/forms/element.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fault.h"

namespace qmv::forms {

// Property "Caption" with i = 3 gives "Caption(3)".
std::string indexed(std::string_view property, int i) {
  return std::string(property) + "(" + std::to_string(i) + ")";
}

void Journal::keep(const Element& e, std::string_view property, const Value& value) {
  writes_.push_back({e.name(), e.index(), std::string(property), value});
}

// Index 0 matches every index: with writes to indexes 1 and 2, asking for 0 returns both and
// asking for 2 only the second. The order of writing is kept.
std::vector<Write> Journal::of(std::string_view name, std::string_view property, int index) const {
  std::vector<Write> out;
  for (const Write& w : writes_)
    if (w.element == name && w.property == property && (index == 0 || w.index == index)) out.push_back(w);
  return out;
}

Element::Element(Kind kind, std::string name, std::int16_t index, Journal* journal)
    : Element(kind, std::move(name), index, journal, kCommonNames) {}

// A place of -1 means that no property of that name is defined yet; its value pointer stays null
// until define fills it.
Element::Element(Kind kind, std::string name, std::int16_t index, Journal* journal,
                 std::span<const std::string_view> names)
    : kind_(kind),
      name_(std::move(name)),
      index_(index),
      journal_(journal),
      names_(names),
      places_(names.size(), -1),
      values_(names.size(), nullptr),
      hasPicture_(kind == Kind::Surface || kind == Kind::Key || kind == Kind::PictureBox) {}

// The result can differ from the enumerator: Kind::TextIndex gives "VWSIndex".
std::string Element::typeName() const {
  switch (kind_) {
    case Kind::Surface:
      return "UserControl";
    case Kind::Label:
      return "Label";
    case Kind::Shape:
      return "Shape";
    case Kind::PictureBox:
      return "PictureBox";
    case Kind::Key:
      return "Key";
    case Kind::Header:
      return "Header";
    case Kind::TextIndex:
      return "VWSIndex";
    case Kind::ScrollBar:
      return "ScrollBar";
    case Kind::Footer:
      return "Fusszeile";
    case Kind::ShiftSelect:
      return "QMVShiftSelect";
    case Kind::LanguageSelect:
      return "VWSLangSelect";
  }
  return "";
}

void Element::checkRefused(std::string_view property) const {
  if (refused_.count(property)) lacks(property);
}

// Never returns. The callers rely on this, as they use the property pointer right after their null
// test.
void Element::lacks(std::string_view property) const {
  throw Fault::notSupported(name_ + "." + std::string(property));
}

namespace {
// Lengths first, then the first character: most names differ there, and the full comparison is
// left for the one that matches.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
}
}  // namespace

// The pointer lasts only until define inserts another property, which may move the entries.
const Property* Element::find(std::string_view property) const {
  for (const Property& p : props_)
    if (sameName(p.first, property)) return &p;
  return nullptr;
}

Property* Element::find(std::string_view property) {
  return const_cast<Property*>(std::as_const(*this).find(property));
}

const Value& Element::read(std::string_view property, const Property* p) const {
  check(property);
  if (!p) lacks(property);
  return p->second;
}

// A slot that is undefined, refused or not text takes the slower way through write. An equal text
// is not assigned again, but it is still recorded.
void Element::setText(Slot s, std::string_view v) {
  Value* stored = values_[s];
  if (!stored || !stored->isText()) return write(names_[s], place(s), Value::text(std::string(v)));
  if (stored->str() != v) stored->assignText(v);
  record(names_[s], *stored);
}

void Element::write(std::string_view property, Property* it, Value value) {
  check(property);
  if (!it) lacks(property);
  if (value.type() == it->second.type()) {  // what the typed writes give: nothing to convert
    it->second = std::move(value);
    return record(property, it->second);
  }
  // Keep the property's own type: numbers stay numbers, texts stay texts, flags stay flags. A value
  // the type cannot hold is an overflow, never a wrapped number.
  switch (it->second.type()) {
    case VType::String:
      if (!value.isText()) value = Value::text(toText(value));
      break;
    case VType::Boolean:
      value = Value::flag(toBool(value));
      break;
    case VType::Single: {
      const double d = toDouble(value);
      // A finite 1e39 is beyond the float range and overflows here, before the cast; infinities
      // and NaN pass through.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) throw Fault::overflow();
      value = Value::single(static_cast<float>(d));
      break;
    }
    case VType::Double:
      value = Value::dbl(toDouble(value));
      break;
    case VType::Date:
      value = Value::date(toDouble(value));
      break;
    case VType::Integer:
      value = Value::i16(toInt16(value));
      break;
    case VType::Long:
      value = Value::i32(toInt32(value));
      break;
    case VType::Byte: {
      const std::int16_t b = toInt16(value);
      // 255 is stored, while 256 and -1 overflow; the cast alone would turn 256 into 0.
      if (b < 0 || b > 255) throw Fault::overflow();
      value = Value::byte(static_cast<std::uint8_t>(b));
      break;
    }
    // Other stored types take the value unconverted, so the property changes to the type of that
    // value.
    default:
      break;
  }
  // Reached only when the conversion succeeded: a fault leaves the old value in place and records
  // nothing.
  it->second = std::move(value);
  record(property, it->second);
}

// Defining a name again replaces its value and type in place. No entry moves then, so the slot
// pointers stay valid and bind is not needed.
void Element::define(std::string_view property, const Value& initial) {
  const auto at = std::lower_bound(props_.begin(), props_.end(), property,
                                   [](const Property& p, std::string_view name) { return p.first < name; });
  if (at != props_.end() && at->first == property) {
    at->second = initial;
    return;
  }
  // Inserting "Image" between "Height" and "Left" gives place 1: the slot of "Left" goes from 1 to
  // 2, that of "Height" stays 0.
  const auto place = static_cast<std::int16_t>(at - props_.begin());
  props_.emplace(at, std::string(property), initial);
  // The entries from `place` on moved one up; the slot of this name, if any, finds its place.
  for (std::size_t s = 0; s < names_.size(); ++s) {
    if (places_[s] >= place)
      ++places_[s];
    else if (places_[s] < 0 && names_[s] == property)
      places_[s] = place;
  }
  bind();
}

void Element::bind() {
  ++changes_;  // a definition, refusal or release
  for (std::size_t s = 0; s < names_.size(); ++s) {
    const bool refused = !refused_.empty() && refused_.count(names_[s]) != 0;
    // A refused slot loses its pointer but keeps its place, so a later bind can restore it once
    // the refusal is gone.
    values_[s] = places_[s] < 0 || refused ? nullptr : &props_[static_cast<std::size_t>(places_[s])].second;
  }
}

// The types given here last: an Integer 15 written to the left position later is stored as a
// Single.
void Element::definePlacement() {
  for (Slot s : {kLeft, kTop, kWidth, kHeight}) define(s, Value::single(0));
  define(kVisible, Value::flag(true));
}

void Element::defineFont(float size) {
  define(kFontName, Value::text("Lucida Sans Unicode"));
  define(kFontSize, Value::single(size));
  define(kFontBold, Value::flag(true));
  define(kFontWeight, Value::i16(700));
  define(kFontCharset, Value::i16(0));
}

// The picture lives in its own member, not among the properties, so hasPicture_ decides whether
// the element supports it.
PicturePtr Element::picture() const {
  check("Picture");
  if (!hasPicture_) lacks("Picture");
  return picture_;
}

// A null picture is accepted and recorded as an empty text. The change counter rises even when the
// same picture is set again.
void Element::setPicture(PicturePtr picture) {
  check("Picture");
  if (!hasPicture_) lacks("Picture");
  picture_ = std::move(picture);
  ++changes_;
  if (journal_) record("Picture", Value::text(picture_ ? picture_->path : ""));
}

void AnySet::outOfRange() { throw Fault::subscript(); }

}  // namespace qmv::forms
