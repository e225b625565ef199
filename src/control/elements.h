#pragma once
// The design-time element set of the control: every child element with its design geometry (twips
// on a 1280 x 1024 pixel screen at 15 twips per pixel), captions, colours, fonts and visibility.

#include <functional>

#include "platform/forms/element.h"

namespace qmv {

inline constexpr int kRows = 19;

struct Elements {
  Elements();
  Elements(const Elements&) = delete;
  Elements& operator=(const Elements&) = delete;

  forms::Journal journal;  // first: every element records into it

  forms::Element surface;  // the control's own surface (background colour and picture)
  forms::Element Header;
  forms::Element Ueberschrift;  // table heading, a text index
  forms::ElementSet SchichtTaste;  // 1..8, key 1 rightmost
  forms::Element DatumAnzeige;
  forms::Element ZeitAnzeige;
  forms::ElementSet AuswahlTaste;  // 1..3
  forms::ElementSet ZoomTaste;     // 1..2
  forms::ElementSet SortTaste;     // 1..2
  forms::ElementSet Scala;         // 1..4
  forms::Element AuswurfVerdecken;
  forms::Element ScrollBar;
  forms::Element Fusszeile;
  forms::Element QMVShiftSelect;
  forms::Element VWLanguage;

  // The status table, 19 rows.
  forms::ElementSet MTaste;
  forms::ElementSet Nummer;
  forms::ElementSet Bezeichnung;
  forms::ElementSet BalkenZeit;
  forms::ElementSet BalkenAnzahl;
  forms::ElementSet Zahl;
  forms::ElementSet Zeit;
  forms::ElementSet MTBF;
  forms::ElementSet MPBF;
  forms::ElementSet HinterGrund;  // 1..7 background stripes, also the highlight band

  // Every element, in drawing order (surface first, stripes below the rows, dialog last).
  void forEach(const std::function<void(forms::Element&)>& visit);
  void forEach(const std::function<void(const forms::Element&)>& visit) const;
};

// Design values shared with the layout procedures.
inline constexpr float kRowTop = 4425;  // top of row 1
inline constexpr float kRowPitch = 480;
inline constexpr float rowTop(int k) { return kRowTop + kRowPitch * static_cast<float>(k - 1); }

}  // namespace qmv
