#pragma once
// The forms layer's store: the control's child elements as this project's own element model, with
// their properties by name, a journal of writes for the tests, and per-property refusal to inject
// failures. Procedures and the painter do not name properties: they use the typed element kinds of
// kinds.h, which keep the names in one place.
//
// Sections: kinds, colours, Journal, Element, ElementSet.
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
  void record(const Element& e, std::string_view property, const Value& value);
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
  std::vector<Write> writes_;
  std::uint64_t generation_ = 0;
  int designing_ = 0;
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

  // Placement and visibility, which every placed element has.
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
  // The caption of a label, kept in a fixed place since most updates write some.
  std::string caption() const { return toText(get(kCaption)); }
  // Whether the caption reads as `text`, without copying it.
  bool captionIs(std::string_view text) const;
  void setCaption(std::string_view s);

  // Typed reads and writes by name, for the kinds and for tests.
  bool flag(std::string_view property) const { return toBool(get(property)); }
  void setFlag(std::string_view property, bool v) { set(property, Value::flag(v)); }
  float number(std::string_view property) const { return static_cast<float>(toDouble(get(property))); }
  std::int16_t integer(std::string_view property) const { return toInt16(get(property)); }
  void setInteger(std::string_view property, std::int16_t v) { set(property, Value::i16(v)); }
  std::string text(std::string_view property) const { return toText(get(property)); }
  void setText(std::string_view property, std::string_view v) { set(property, Value::text(std::string(v))); }
  Colour color(std::string_view property) const { return toInt32(get(property)); }
  void setColor(std::string_view property, Colour c) { set(property, Value::i32(c)); }

  // The whole property set, for dumps.
  const Properties& properties() const { return props_; }

 protected:
  // Only tests refuse anything, so the panel pays for the empty test alone.
  void check(std::string_view property) const {
    if (!refused_.empty()) checkRefused(property);
  }
  [[noreturn]] void lacks(std::string_view property) const;

 private:
  // The properties every update reads and writes (placement, visibility, caption) keep their place
  // in props_ from their definition, so that the typed access needs no search.
  enum Frequent : std::uint8_t { kLeft, kTop, kWidth, kHeight, kVisible, kCaption, kFrequentCount };
  static constexpr std::string_view kFrequentNames[kFrequentCount] = {"Left",   "Top",     "Width",
                                                                      "Height", "Visible", "Caption"};
  // Inline: every update reads placement and visibility of some hundred elements.
  const Value& get(Frequent f) const {
    const Property* p = frequent(f);
    if (!p || !refused_.empty()) return read(kFrequentNames[f], p);  // the way that fails
    return p->second;
  }
  void set(Frequent f, Value value) { write(kFrequentNames[f], frequent(f), std::move(value)); }
  const Property* frequent(Frequent f) const { return places_[f] < 0 ? nullptr : &props_[places_[f]]; }
  Property* frequent(Frequent f) { return places_[f] < 0 ? nullptr : &props_[places_[f]]; }

  void checkRefused(std::string_view property) const;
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
// AnySet lets a procedure treat sets of different kinds alike (hide row i of every column).
class AnySet {
 public:
  virtual ~AnySet() = default;
  virtual int count() const = 0;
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
  std::size_t checked(int i) const;
  virtual Element& element(std::size_t k) = 0;
};

template <class T>
class ElementSet : public AnySet {
 public:
  // Elements 1..count named `name`; `args` come before the name and index in T's constructor.
  template <class... Args>
  ElementSet(const std::string& name, int count, Journal* journal, const Args&... args) {
    elements_.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
      elements_.emplace_back(args..., name, static_cast<std::int16_t>(i), journal);
  }
  int count() const override { return static_cast<int>(elements_.size()); }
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
