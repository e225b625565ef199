#pragma once
// The forms layer's store: the control's child elements as this project's own element model, with
// their properties by name, a journal of writes for the tests, and per-property refusal to inject
// failures. The names are the store's own: procedures, the painter and the dump use the typed
// element kinds of kinds.h, which name each kind's properties in one place and reach them by slot.
//
// Sections: kinds, colours, Journal, Element, ElementSet.
//
// Colours are 24-bit RGB values as 32-bit numbers, red in the low byte (r + 256 g + 65536 b).

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forms/picture.h"
#include "platform/value.h"

namespace qmv::forms {

enum class Kind {
  Surface,
  Label,
  Shape,
  PictureBox,
  Key,
  Header,
  TextIndex,
  ScrollBar,
  Footer,
  ShiftSelect,
  LanguageSelect
};

// How a label or a text index places its text.
enum class Alignment : std::int16_t { Left = 0, Right = 1, Centre = 2 };

using Colour = std::int32_t;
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
  // Inline: every update writes some hundred properties, most of them to what they already hold.
  void record(const Element& e, std::string_view property, const Value& value) {
    if (designing_ > 0) return;
    ++generation_;
    if (enabled) keep(e, property, value);
  }
  const std::vector<Write>& writes() const { return writes_; }
  void clear() { writes_.clear(); }
  // Writes of `property` to element `name` (index 0: any index).
  std::vector<Write> of(std::string_view name, std::string_view property, int index = 0) const;
  // Counts every write, recorded or not, so a host can tell that something changed.
  std::uint64_t generation() const { return generation_; }

  // While one lives, writes are the elements' design values: neither recorded nor counted.
  class Designing {
   public:
    explicit Designing(Journal& j) : j_(j) { ++j_.designing_; }
    ~Designing() { --j_.designing_; }
    Designing(const Designing&) = delete;
    Designing& operator=(const Designing&) = delete;

   private:
    Journal& j_;
  };

 private:
  void keep(const Element& e, std::string_view property, const Value& value);

  std::vector<Write> writes_;
  std::uint64_t generation_ = 0;
  int designing_ = 0;
};

// The by-name face of the store (tests/support/by_name.h): the store's own tests and the failure
// tests' refusal reach it, nothing else.
class ByName;

// A property of an element by number: its kind names its properties once, in a table whose first
// kCommonCount entries are the common ones below, and each element finds their places in its store
// as it defines them.
using Slot = std::uint8_t;

class Element {
 public:
  // The properties any element may have: placement, visibility, a caption and a font.
  enum Common : Slot {
    kLeft,
    kTop,
    kWidth,
    kHeight,
    kVisible,
    kCaption,
    kFontName,
    kFontSize,
    kFontBold,
    kFontWeight,
    kFontCharset,
    kCommonCount
  };
  static constexpr std::array<std::string_view, kCommonCount> kCommonNames = {
      "Left",      "Top",       "Width",     "Height",      "Visible",     "Caption",
      "Font.Name", "Font.Size", "Font.Bold", "Font.Weight", "Font.Charset"};

  Element(Kind kind, std::string name, std::int16_t index, Journal* journal);
  // The slots point into the element's own store: a move takes the store along, a copy would not.
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  Element(Element&&) = default;
  Element& operator=(Element&&) = default;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  std::int16_t index() const { return index_; }
  // The type name the system tests ("VWSIndex" for the text index); see typeName() in element.cpp.
  std::string typeName() const;

  PicturePtr picture() const;
  void setPicture(PicturePtr picture);  // journalled as "Picture" with the file name

  // Placement and visibility, which every placed element has. A property the element lacks, or one
  // refused for a test, fails with a Fault.
  bool placed() const { return places_[kLeft] >= 0; }
  float left() const { return number(kLeft); }
  float top() const { return number(kTop); }
  float width() const { return number(kWidth); }
  float height() const { return number(kHeight); }
  void setLeft(float v) { setNumber(kLeft, v); }
  void setTop(float v) { setNumber(kTop, v); }
  void setWidth(float v) { setNumber(kWidth, v); }
  void setHeight(float v) { setNumber(kHeight, v); }
  bool visible() const {
    const Value& v = get(kVisible);
    return v.type() == VType::Boolean ? v.number() != 0 : toBool(v);
  }
  void setVisible(bool v) { setFlag(kVisible, v); }
  // The caption of a label.
  std::string caption() const { return text(kCaption); }
  // Whether the caption reads as `text`, without copying it.
  bool captionIs(std::string_view text) const {
    const Value& v = get(kCaption);
    return v.isText() ? std::string_view(v.str()) == text : toText(v) == text;
  }
  void setCaption(std::string_view s) { setText(kCaption, s); }
  // Sets the caption to `s` unless it already reads so, in one look at the stored text: the rows
  // write a hundred captions per update. False when that cannot be told without a failure (the
  // caption lacks or is refused) and nothing was written; captionIs and setCaption then report.
  bool replaceCaption(std::string_view s) { return replaceText(kCaption, s); }
  // Writes the caption it holds once more, as setCaption of the same text does, without comparing:
  // for a caller that wrote it and finds changes() as it left it. False when the caption lacks or
  // is refused, and nothing was written.
  bool rewriteCaption() {
    const Value* stored = values_[kCaption];
    if (!stored || !stored->isText()) [[unlikely]]
      return false;
    record(names_[kCaption], *stored);
    return true;
  }

  // Whether a test refuses one of its properties: what a caller keeps of the element's answers
  // must not hide the refusal.
  bool refusing() const { return !refused_.empty(); }
  // Counts every write, definition, refusal and release of any of its properties, journalled or
  // not: a caller that wrote the element and finds the same count later knows it unchanged without
  // reading it.
  std::uint32_t changes() const { return changes_; }

  // The whole property set in name order, for dumps.
  const Properties& properties() const { return props_; }

 protected:
  // `names` lives as long as the program and begins with kCommonNames.
  Element(Kind kind, std::string name, std::int16_t index, Journal* journal,
          std::span<const std::string_view> names);

  // Creation-time value: defines the property without a journal entry.
  void define(Slot s, const Value& initial) { define(names_[s], initial); }
  // Left, Top, Width, Height (all 0) and Visible (true) of a placed element.
  void definePlacement();
  // The font of the maker's components at `size` points.
  void defineFont(float size);

  // Inline: every update reads placement and visibility of some hundred elements. A slot without
  // a value is one the element lacks or a test refuses: the by-name path reports which.
  const Value& get(Slot s) const {
    const Value* v = values_[s];
    if (!v) [[unlikely]]
      return read(names_[s], place(s));  // fails
    return *v;
  }
  // A write converts to the property's own type; one of that type already is stored as it is, and
  // one identical to the stored value is only journalled.
  void set(Slot s, Value value) {
    Value* v = values_[s];
    if (!v || v->type() != value.type()) [[unlikely]]
      return write(names_[s], place(s), std::move(value));
    if (!v->identical(value)) *v = std::move(value);
    record(names_[s], *v);
  }
  // Numbers and flags are read without a call where the stored value already is one (the stores'
  // own types); texts convert as toBool and toDouble do.
  bool flag(Slot s) const {
    const Value& v = get(s);
    return v.isNumeric() ? v.number() != 0 : toBool(v);
  }
  float number(Slot s) const {
    const Value& v = get(s);
    return static_cast<float>(v.isNumeric() ? v.number() : toDouble(v));
  }
  std::int16_t integer(Slot s) const { return toInt16(get(s)); }
  std::string text(Slot s) const { return toText(get(s)); }
  Colour color(Slot s) const { return toInt32(get(s)); }
  void setFlag(Slot s, bool v) { set(s, Value::flag(v)); }
  void setNumber(Slot s, float v) { set(s, Value::single(v)); }
  void setInteger(Slot s, std::int16_t v) { set(s, Value::i16(v)); }
  void setColor(Slot s, Colour c) { set(s, Value::i32(c)); }
  // Texts are rewritten in place, and a text equal to the stored one is not copied at all: most
  // updates write the same captions again.
  void setText(Slot s, std::string_view v);
  bool replaceText(Slot s, std::string_view v) {
    Value* stored = values_[s];
    if (!stored || !stored->isText()) [[unlikely]]
      return false;
    if (!short_text::equal(stored->str(), v)) {
      stored->assignText(v);
      record(names_[s], *stored);
    }
    return true;
  }

  // Only tests refuse anything, so the panel pays for the empty test alone.
  void check(std::string_view property) const {
    if (!refused_.empty()) checkRefused(property);
  }
  [[noreturn]] void lacks(std::string_view property) const;

 private:
  friend class ByName;
  friend class ConstFont;
  friend class Font;

  // The store by name: a property the element lacks, or one refused for a test, fails with a
  // Fault; a write of a value that does not convert to the property's type fails as well.
  const Value& get(std::string_view property) const { return read(property, find(property)); }
  void set(std::string_view property, Value value) { write(property, find(property), std::move(value)); }
  bool has(std::string_view property) const { return find(property) != nullptr; }
  void define(std::string_view property, const Value& initial);
  // Failure injection for tests: every read and write of the property fails.
  void refuse(std::string_view property) {
    refused_.emplace(property);
    bind();
  }
  void allow(std::string_view property) {
    refused_.erase(std::string(property));
    bind();
  }

  Property* place(Slot s) { return places_[s] < 0 ? nullptr : &props_[places_[s]]; }
  const Property* place(Slot s) const { return places_[s] < 0 ? nullptr : &props_[places_[s]]; }
  // Points each slot at its value, or at none when the element lacks it or a test refuses it.
  void bind();
  void checkRefused(std::string_view property) const;
  // The property's entry, or null when the element lacks it.
  const Property* find(std::string_view property) const;
  Property* find(std::string_view property);
  // Reading and writing `property` found at `p` (null: the element lacks it).
  const Value& read(std::string_view property, const Property* p) const;
  // Takes `value` over: a copy of a text costs two reference counts.
  void write(std::string_view property, Property* p, Value value);
  void record(std::string_view property, const Value& value) {
    ++changes_;
    if (journal_) journal_->record(*this, property, value);
  }

  Kind kind_;
  std::string name_;
  std::int16_t index_;
  Journal* journal_;
  Properties props_;
  std::span<const std::string_view> names_;  // of the kind's slots
  std::vector<std::int16_t> places_;         // of each slot in props_, -1 when not defined
  std::vector<Value*> values_;               // of each slot in props_, null when lacking or refused
  PicturePtr picture_;
  bool hasPicture_ = false;
  std::uint32_t changes_ = 0;
  std::set<std::string, std::less<>> refused_;
};

// An indexed set of elements numbered from 1; an index outside the set is a subscript Fault.
// AnySet lets a procedure treat sets of different kinds alike (hide row i of every column).
class AnySet {
 public:
  virtual ~AnySet() = default;
  int count() const { return count_; }
  Element& operator()(int i) { return element(checked(i)); }
  const Element& operator()(int i) const { return const_cast<AnySet*>(this)->element(checked(i)); }

  // Elements 1..count in order.
  template <class Set, class E>
  class Iterator {
   public:
    Iterator(Set* set, int i) : set_(set), i_(i) {}
    E& operator*() const { return (*set_)(i_); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    Set* set_;
    int i_;
  };
  Iterator<AnySet, Element> begin() { return {this, 1}; }
  Iterator<AnySet, Element> end() { return {this, count() + 1}; }
  Iterator<const AnySet, const Element> begin() const { return {this, 1}; }
  Iterator<const AnySet, const Element> end() const { return {this, count() + 1}; }

 protected:
  explicit AnySet(int count) : count_(count) {}
  // Inline: a row's procedures reach a dozen elements of their sets each.
  std::size_t checked(int i) const {
    if (i < 1 || i > count_) [[unlikely]]
      outOfRange();
    return static_cast<std::size_t>(i - 1);
  }
  virtual Element& element(std::size_t k) = 0;

 private:
  [[noreturn]] static void outOfRange();
  int count_;  // the set never grows or shrinks
};

template <class T>
class ElementSet : public AnySet {
 public:
  // Elements 1..count named `name`; `args` come before the name and index in T's constructor.
  template <class... Args>
  ElementSet(const std::string& name, int count, Journal* journal, const Args&... args)
      : AnySet(count < 0 ? 0 : count) {
    elements_.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
      elements_.emplace_back(args..., name, static_cast<std::int16_t>(i), journal);
  }
  T& operator()(int i) { return elements_[checked(i)]; }
  const T& operator()(int i) const { return elements_[checked(i)]; }
  auto begin() { return elements_.begin(); }
  auto end() { return elements_.end(); }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

 private:
  Element& element(std::size_t k) override { return elements_[k]; }
  std::vector<T> elements_;
};

}  // namespace qmv::forms
