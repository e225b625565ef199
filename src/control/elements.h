#pragma once
// The design-time element set of the control: every child element with its design geometry (twips
// on a 1280 x 1024 pixel screen at 15 twips per pixel), captions, colours, fonts and visibility.

#include <functional>
#include <initializer_list>

#include "platform/forms/kinds.h"
#include "services/error_path.h"

namespace qmv {

inline constexpr int kRows = 19;

// Sets of different kinds treated alike, e.g. row i of every column.
using ElementSets = std::initializer_list<forms::AnySet*>;

struct Elements {
  Elements();
  Elements(const Elements&) = delete;
  Elements& operator=(const Elements&) = delete;

  forms::Journal journal;  // first: every element records into it

  forms::Surface surface;  // the control's own surface (background colour and picture)
  forms::Header Header;
  forms::TextIndex Ueberschrift;               // table heading
  forms::ElementSet<forms::Key> SchichtTaste;  // 1..8, key 1 rightmost
  forms::Label DatumAnzeige;
  forms::Label ZeitAnzeige;
  forms::ElementSet<forms::Key> AuswahlTaste;  // 1..3
  forms::ElementSet<forms::Key> ZoomTaste;     // 1..2
  forms::ElementSet<forms::Key> SortTaste;     // 1..2
  forms::ElementSet<forms::Label> Scala;       // 1..4
  forms::PictureBox AuswurfVerdecken;
  forms::ScrollBar ScrollBar;
  forms::Footer Fusszeile;
  forms::ShiftSelect QMVShiftSelect;
  forms::LanguageSelect VWLanguage;

  // The status table, 19 rows.
  forms::ElementSet<forms::Key> MTaste;
  forms::ElementSet<forms::Label> Nummer;
  forms::ElementSet<forms::Label> Bezeichnung;
  forms::ElementSet<forms::Shape> BalkenZeit;
  forms::ElementSet<forms::Shape> BalkenAnzahl;
  forms::ElementSet<forms::Label> Zahl;
  forms::ElementSet<forms::Label> Zeit;
  forms::ElementSet<forms::Label> MTBF;
  forms::ElementSet<forms::Label> MPBF;
  forms::ElementSet<forms::Shape> HinterGrund;  // 1..7 background stripes, also the highlight band

  // Every element, in drawing order (surface first, stripes below the rows, dialog last).
  void forEach(const std::function<void(forms::Element&)>& visit);
  void forEach(const std::function<void(const forms::Element&)>& visit) const;
};

// Copies the heading's font name, character set, weight and bold to `label`, each a step of `p`;
// the label keeps its own size.
void copyHeadingFont(Procedure& p, const forms::TextIndex& heading, forms::Label& label);

// Design values shared with the layout procedures.
inline constexpr float kRowTop = 4425;  // top of row 1
inline constexpr float kRowPitch = 480;
inline constexpr float rowTop(int k) { return kRowTop + kRowPitch * static_cast<float>(k - 1); }

}  // namespace qmv
