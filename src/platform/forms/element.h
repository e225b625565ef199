#pragma once
// The forms layer: the control's child elements as this project's own element model. Procedures
// write properties by name, the panel draws them, tests read the journal of writes.
//
// Sections: kinds and property names, Journal, Element, ElementSet.
//
// Properties every placed element has: "Left", "Top", "Width", "Height" (single, twips), "Visible".
// Fonts: "Font.Name", "Font.Size", "Font.Bold", "Font.Weight", "Font.Charset".
// Label: "Caption", "ForeColor", "BackColor", "BackStyle" (0 transparent), "Alignment" (0 left,
//   1 right, 2 centre). Shape: "FillColor", "BorderColor". PictureBox and surface: "BackColor".
// Key: "Pressed", "Operable", "Enabled", "Refresh", "Text", "BaseColor", "LightColor",
//   "HighlightColor", "ShadowColor"; picture "Picture"; click event with the key's index.
// TextIndex ("VWSINDEX"): "TextKey", "FontClass", "Alignment", "BackColor", "ForeColor", fonts.
// ScrollBar: "Position", "Range", "Refresh", "LineWidth"; event NeuePos.
// Footer: "KeyPicture(i)", "KeyVisible(i)", "KeyCode(i)" for keys 1..11.
// ShiftSelect: "Selection", "Prepared", "MachineNumber", "TypeAppendix", "ArchivDir", "DateFormat",
//   "MachinePrefix", "Active"; event Ergebnis.
// LanguageSelect: LookupText. Header: event SpracheGeandert.
//
// Colours are 24-bit RGB values as 32-bit numbers, red in the low byte (r + 256 g + 65536 b).

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forms/picture.h"
#include "platform/value.h"

namespace qmv::forms {

enum class Kind { Surface, Label, Shape, PictureBox, Key, Header, TextIndex, ScrollBar, Footer, ShiftSelect,
                  LanguageSelect };

// A label's "Alignment" property.
enum class Alignment : std::int16_t { Left = 0, Right = 1, Centre = 2 };

constexpr std::int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
inline int red(std::int32_t c) { return c & 0xFF; }
inline int green(std::int32_t c) { return (c >> 8) & 0xFF; }
inline int blue(std::int32_t c) { return (c >> 16) & 0xFF; }

// "KeyPicture" and 3 give "KeyPicture(3)".
std::string indexed(std::string_view property, int i);

class Element;

// An element's properties in name order. An element has a dozen or two, read and written many times
// per update, so a flat list compared by length first beats a tree of string compares.
using Property = std::pair<std::string, Value>;
using Properties = std::vector<Property>;

struct Write {
  std::string element;
  std::int16_t index;
  std::string property;
  Value value;
};

class Journal {
 public:
  // Recording is off by default (a panel runs for months); tests switch it on.
  bool enabled = false;
  void record(const Element& e, std::string_view property, const Value& value);
  const std::vector<Write>& writes() const { return writes_; }
  void clear() { writes_.clear(); }
  // Writes of `property` to element `name` (index 0: any index).
  std::vector<Write> of(std::string_view name, std::string_view property, int index = 0) const;
  // Counts every write, recorded or not, so a host can tell that something changed.
  std::uint64_t generation() const { return generation_; }

 private:
  std::vector<Write> writes_;
  std::uint64_t generation_ = 0;
};

class Element {
 public:
  Element(Kind kind, std::string name, std::int16_t index, Journal* journal);

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  std::int16_t index() const { return index_; }
  // The type name the system tests ("VWSIndex" for the text index); see typeName() in element.cpp.
  std::string typeName() const;

  // Properties by name. A property the element lacks, or one refused for a test, fails with a
  // Fault; a write of a value that does not convert to the property's type fails as well.
  const Value& get(std::string_view property) const;
  void set(std::string_view property, Value value);
  bool has(std::string_view property) const;
  // Creation-time value: defines the property without a journal entry.
  void define(std::string_view property, const Value& initial);

  PicturePtr picture() const;
  void setPicture(PicturePtr picture);  // journalled as "Picture" with the file name

  // Failure injection for tests: every read and write of the property fails.
  void refuse(std::string_view property) { refused_.emplace(property); }
  void allow(std::string_view property) { refused_.erase(std::string(property)); }

  // Typed access to the common properties.
  float left() const { return static_cast<float>(toDouble(get(kLeft))); }
  float top() const { return static_cast<float>(toDouble(get(kTop))); }
  float width() const { return static_cast<float>(toDouble(get(kWidth))); }
  float height() const { return static_cast<float>(toDouble(get(kHeight))); }
  void setLeft(float v) { set(kLeft, Value::single(v)); }
  void setTop(float v) { set(kTop, Value::single(v)); }
  void setWidth(float v) { set(kWidth, Value::single(v)); }
  void setHeight(float v) { set(kHeight, Value::single(v)); }
  bool visible() const {
    const Value& v = get(kVisible);
    return v.type() == VType::Boolean ? v.number() != 0 : toBool(v);
  }
  void setVisible(bool v) { set(kVisible, Value::flag(v)); }
  std::string caption() const { return toText(get(kCaption)); }
  // Whether the caption reads as `text`, without copying it.
  bool captionIs(std::string_view text) const;
  void setCaption(std::string_view s);
  bool flag(std::string_view property) const { return toBool(get(property)); }
  void setFlag(std::string_view property, bool v) { set(property, Value::flag(v)); }
  float number(std::string_view property) const { return static_cast<float>(toDouble(get(property))); }
  std::int32_t color(std::string_view property) const { return toInt32(get(property)); }
  void setColor(std::string_view property, std::int32_t c) { set(property, Value::i32(c)); }

  // Events, connected when the control wires its children.
  std::function<void(std::int16_t index)> onClick;               // keys
  std::function<void(std::int16_t position)> onNeuePos;          // scroll bar
  std::function<void(std::int16_t unused)> onSpracheGeandert;    // header
  std::function<void(const std::string& result)> onErgebnis;     // shift-select dialog
  std::function<std::string(const std::string& key)> lookup;     // language selector

  // Raising events (the host's input, tests).
  void click() const;
  // The language selector's text lookup; Fault when not connected or refused.
  std::string LookupText(const std::string& key) const;

  // The whole property set, for drawing and dumps.
  const Properties& properties() const { return props_; }

 private:
  // The properties every update reads and writes (placement, visibility, caption) keep their place
  // in props_ from their definition, so that the typed access needs no search.
  enum Frequent : std::uint8_t { kLeft, kTop, kWidth, kHeight, kVisible, kCaption, kFrequentCount };
  static constexpr std::string_view kFrequentNames[kFrequentCount] = {"Left",    "Top",     "Width",
                                                                      "Height",  "Visible", "Caption"};
  // Inline: every update reads placement and visibility of some hundred elements.
  const Value& get(Frequent f) const {
    const Property* p = frequent(f);
    if (!p || !refused_.empty()) return read(kFrequentNames[f], p);  // the way that fails
    return p->second;
  }
  void set(Frequent f, Value value) { write(kFrequentNames[f], frequent(f), std::move(value)); }
  const Property* frequent(Frequent f) const { return places_[f] < 0 ? nullptr : &props_[places_[f]]; }
  Property* frequent(Frequent f) { return places_[f] < 0 ? nullptr : &props_[places_[f]]; }

  // Only tests refuse anything, so the panel pays for the empty test alone.
  void check(std::string_view property) const {
    if (!refused_.empty()) checkRefused(property);
  }
  void checkRefused(std::string_view property) const;
  [[noreturn]] void lacks(std::string_view property) const;
  // The property's entry, or null when the element lacks it.
  const Property* find(std::string_view property) const;
  Property* find(std::string_view property);
  // Reading and writing `property` found at `p` (null: the element lacks it).
  const Value& read(std::string_view property, const Property* p) const;
  // Takes `value` over: a caption is written on most updates, and a copy of a text costs two
  // reference counts.
  void write(std::string_view property, Property* p, Value value);

  Kind kind_;
  std::string name_;
  std::int16_t index_;
  Journal* journal_;
  Properties props_;
  std::array<std::int16_t, kFrequentCount> places_;  // in props_, -1 when not defined
  PicturePtr picture_;
  bool hasPicture_ = false;
  std::set<std::string, std::less<>> refused_;
};

// An indexed set of elements numbered from 1; an index outside the set is a subscript Fault.
class ElementSet {
 public:
  ElementSet(Kind kind, const std::string& name, int count, Journal* journal);
  Element& operator()(int i);
  const Element& operator()(int i) const;
  int count() const { return static_cast<int>(elements_.size()); }
  auto begin() { return elements_.begin(); }
  auto end() { return elements_.end(); }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

 private:
  std::vector<Element> elements_;
};

}  // namespace qmv::forms
