#pragma once
// The element kinds: typed faces over the store of element.h, one per kind of the maker's
// components. Each kind defines its own properties (with the component's default values) and names
// them in one place, kinds.cpp, where each name gets a slot that its element resolves once; procedures,
// the painter and the dump read and write them through these faces only, so a misspelt property
// cannot go unnoticed and no access searches for a name.
//
// Sections: fonts, Surface, Label, TextIndex, Shape, PictureBox, Key, ScrollBar, Header, Footer,
// ShiftSelect, LanguageSelect, kind of an element.
//
// Key states (the maker's key button):
//   Pressed   shows latched           Operable  can be clicked
//   Enabled   usable, else greyed     Refresh   set after the others changed, so the key redraws

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/forms/element.h"

namespace qmv::forms {

// --- fonts ----------------------------------------------------------------------------------------

// The font object of an element that carries one ("Font.Name", "Font.Size", ...); any element may be
// asked, and one without a font fails with a Fault.
class ConstFont {
 public:
  explicit ConstFont(const Element& e) : e_(e) {}
  std::string name() const;
  float size() const;
  bool bold() const;
  std::int16_t weight() const;
  std::int16_t charset() const;

 private:
  const Element& e_;
};

class Font : public ConstFont {
 public:
  explicit Font(Element& e) : ConstFont(e), e_(e) {}
  void setName(std::string_view name);
  void setSize(float points);
  void setBold(bool bold);
  void setWeight(std::int16_t weight);
  void setCharset(std::int16_t charset);

 private:
  Element& e_;
};

// Elements with a font give it through font().
class WithFont : public Element {
 public:
  Font font() { return Font(*this); }
  ConstFont font() const { return ConstFont(*this); }

 protected:
  WithFont(Kind kind, std::string name, std::int16_t index, Journal* journal,
           std::span<const std::string_view> names);
};

// --- Surface --------------------------------------------------------------------------------------

// The control's own surface: background colour and picture.
class Surface : public Element {
 public:
  static constexpr Kind kKind = Kind::Surface;
  Surface(std::string name, std::int16_t index, Journal* journal);
  Colour backColor() const;
  void setBackColor(Colour c);
};

// --- Label ----------------------------------------------------------------------------------------

class Label : public WithFont {
 public:
  static constexpr Kind kKind = Kind::Label;
  Label(std::string name, std::int16_t index, Journal* journal);
  Colour foreColor() const;
  void setForeColor(Colour c);
  Colour backColor() const;
  void setBackColor(Colour c);
  // Whether the back colour is painted (else the label is transparent).
  bool opaque() const;
  void setOpaque(bool opaque);
  Alignment alignment() const;
  void setAlignment(Alignment a);
};

// --- TextIndex ------------------------------------------------------------------------------------

// The HMI's text-index control: shows the text of a text key in the current language.
class TextIndex : public WithFont {
 public:
  static constexpr Kind kKind = Kind::TextIndex;
  TextIndex(std::string name, std::int16_t index, Journal* journal);
  std::string textKey() const;
  void setTextKey(std::string_view key);
  // "LSU<n>": Lucida Sans Unicode at n points; empty for the font's own size.
  std::string fontClass() const;
  void setFontClass(std::string_view fontClass);
  Colour foreColor() const;
  void setForeColor(Colour c);
  Colour backColor() const;
  void setBackColor(Colour c);
  // Codes 3..5 are the mirrored alignments of a right-to-left screen, where "left" stands right.
  Alignment alignment() const;
  void setAlignment(Alignment a);
  bool mirrored() const;
  // Whether the alignment is one of the plain three, which mirror() turns into its mirrored code.
  bool canMirror() const;
  void mirror();
};

// --- Shape ----------------------------------------------------------------------------------------

// A filled rectangle.
class Shape : public Element {
 public:
  static constexpr Kind kKind = Kind::Shape;
  Shape(std::string name, std::int16_t index, Journal* journal);
  Colour fillColor() const;
  void setFillColor(Colour c);
  Colour borderColor() const;
  void setBorderColor(Colour c);
};

// --- PictureBox -----------------------------------------------------------------------------------

class PictureBox : public Element {
 public:
  static constexpr Kind kKind = Kind::PictureBox;
  PictureBox(std::string name, std::int16_t index, Journal* journal);
  Colour backColor() const;
  void setBackColor(Colour c);
};

// --- Key ------------------------------------------------------------------------------------------

enum class KeyState { Pressed, Operable, Enabled };

// The maker's key button: states, a text or a picture, four colours, and a click event.
class Key : public WithFont {
 public:
  static constexpr Kind kKind = Kind::Key;
  Key(std::string name, std::int16_t index, Journal* journal);

  bool state(KeyState s) const;
  void setState(KeyState s, bool on);
  bool pressed() const { return state(KeyState::Pressed); }
  bool operable() const { return state(KeyState::Operable); }
  bool enabled() const { return state(KeyState::Enabled); }
  void setPressed(bool on) { setState(KeyState::Pressed, on); }
  void setOperable(bool on) { setState(KeyState::Operable, on); }
  void setEnabled(bool on) { setState(KeyState::Enabled, on); }
  // Asks the key to redraw after its states changed; the request stays set.
  void refresh();
  bool refreshAsked() const;

  std::string text() const;
  void setText(std::string_view text);
  Colour baseColor() const;
  Colour lightColor() const;
  Colour highlightColor() const;
  Colour shadowColor() const;
  void setBaseColor(Colour c);
  void setLightColor(Colour c);
  void setHighlightColor(Colour c);
  void setShadowColor(Colour c);

  // Whether a press may click it: shown, enabled and operable.
  bool usable() const;
  // Raises the click event with the key's index (nothing when not wired).
  void click() const;
  std::function<void(std::int16_t index)> onClick;
};

// --- ScrollBar ------------------------------------------------------------------------------------

// The maker's scroll bar: Position 1.. of Range entries, 19 at a time; NeuePos on a move.
class ScrollBar : public Element {
 public:
  static constexpr Kind kKind = Kind::ScrollBar;
  ScrollBar(std::string name, std::int16_t index, Journal* journal);
  std::int16_t position() const;
  void setPosition(std::int16_t position);
  std::int16_t range() const;
  void setRange(std::int16_t range);
  std::int16_t lineWidth() const;
  void setLineWidth(std::int16_t pixels);
  void refresh();
  bool refreshAsked() const;
  std::function<void(std::int16_t position)> onNeuePos;
};

// --- Header ---------------------------------------------------------------------------------------

// The maker's header: machine, clock and language keys; SpracheGeandert on a language change.
class Header : public Element {
 public:
  static constexpr Kind kKind = Kind::Header;
  Header(std::string name, std::int16_t index, Journal* journal);
  std::function<void(std::int16_t unused)> onSpracheGeandert;
};

// --- Footer ---------------------------------------------------------------------------------------

// The maker's footer: keys 1..kKeys, each with a picture, a visibility and a key code.
class Footer : public Element {
 public:
  static constexpr Kind kKind = Kind::Footer;
  static constexpr int kKeys = 11;
  Footer(std::string name, std::int16_t index, Journal* journal);
  std::string keyPicture(int key) const;
  void setKeyPicture(int key, std::string_view relativeName);
  bool keyVisible(int key) const;
  void setKeyVisible(int key, bool visible);
  std::int16_t keyCode(int key) const;
  void setKeyCode(int key, std::int16_t code);
};

// --- ShiftSelect ----------------------------------------------------------------------------------

// The maker's shift-select dialog: what it is prepared with, and Ergebnis with the choice.
class ShiftSelect : public Element {
 public:
  static constexpr Kind kKind = Kind::ShiftSelect;
  ShiftSelect(std::string name, std::int16_t index, Journal* journal);
  std::string selection() const;
  void setSelection(std::string_view selection);
  bool prepared() const;
  void setPrepared(bool prepared);
  bool active() const;
  void setActive(bool active);
  std::int16_t machineNumber() const;
  void setMachineNumber(std::int16_t machine);
  std::string machinePrefix() const;
  void setMachinePrefix(std::string_view prefix);
  std::string typeAppendix() const;
  void setTypeAppendix(std::string_view appendix);
  std::string archivDir() const;
  void setArchivDir(std::string_view folder);
  std::int16_t dateFormat() const;
  void setDateFormat(std::int16_t format);
  std::function<void(const std::string& result)> onErgebnis;
};

// --- LanguageSelect -------------------------------------------------------------------------------

// The HMI's language selector: looks texts up in the current language.
class LanguageSelect : public Element {
 public:
  static constexpr Kind kKind = Kind::LanguageSelect;
  LanguageSelect(std::string name, std::int16_t index, Journal* journal);
  // Fault when not connected or refused.
  std::string LookupText(const std::string& key) const;
  // The same text into `text`, in the memory it already has.
  void LookupText(const std::string& key, std::string& text) const;
  std::function<void(const std::string& key, std::string& text)> lookup;
};

// --- kind of an element ---------------------------------------------------------------------------

// The element as its kind T, or null when it is of another kind.
template <class T>
const T* as(const Element& e) {
  return e.kind() == T::kKind ? static_cast<const T*>(&e) : nullptr;
}
template <class T>
T* as(Element& e) {
  return e.kind() == T::kKind ? static_cast<T*>(&e) : nullptr;
}

}  // namespace qmv::forms
