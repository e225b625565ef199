// The layout half of the start-up: screen geometry, the control's size, every element placed for
// the panel, the keys' colours and pictures, and the first table layout of the current mode.
//
// Sections: helpers, frame and shift keys, table rows, keys of the key row, pictures and mode.

#include <initializer_list>
#include <string>

#include "control/control.h"
#include "data/shift_selection.h"
#include "geometry/pictures.h"
#include "geometry/positioning.h"
#include "lifecycle/startup.h"
#include "modes/mode_layout.h"

namespace qmv {

namespace {

using forms::Element;

// --- helpers --------------------------------------------------------------------------------------

// Every element is placed for the design screen with the same design values.
void place(Control& c, Element& e, float height, float left, float top, float width, Flag font) {
  PosObjekt(c.process, e, height, left, top, width, font, kMinimumFontSize, kDesignResolution,
            kDesignTwipsPerPixel, kDesignTwipsPerPixel, kFalse);
}

float pxX(const Control& c, float pixels) { return pixels * c.process.screen.TwipsPerPixelX; }
float pxY(const Control& c, float pixels) { return pixels * c.process.screen.TwipsPerPixelY; }

bool smallScreen(const Control& c) { return c.process.screen.Resolution == 800; }

// The keys' four colours, in the order the key component expects them.
void keyColours(Control& c, Procedure& p, forms::Key& key) {
  const StatusView& v = c.view;
  p.step([&] { key.setBaseColor(v.BackgroundColor); });
  p.step([&] { key.setLightColor(v.KeyLightColor); });
  p.step([&] { key.setHighlightColor(v.KeyHighlightColor); });
  p.step([&] { key.setShadowColor(v.KeyShadowColor); });
}

// The component's own picture for this resolution, e.g. QMV_VazezeDur\QMV_VazezeDur_Status_1024.gif.
std::string pictureName(const Control& c, const std::string& suffix) {
  return c.view.OcxName + "\\" + c.view.OcxName + suffix + c.process.screen.ResolutionText + ".gif";
}

// A row of keys: the first scaled, each further one a pixel right of its neighbour; then colours,
// pictures and Refresh.
void keyRow(Control& c, Procedure& p, forms::ElementSet<forms::Key>& keys,
            std::initializer_list<const char*> suffixes) {
  const auto count = static_cast<std::int16_t>(suffixes.size());
  p.step([&] { place(c, keys(1), 0, 0, 0, 0, kFalse); });
  p.loop(2, count, [&](std::int16_t i) {
    p.step([&] {
      const Element& before = keys(i - 1);
      place(c, keys(i), 0, before.left() + before.width() + pxX(c, 1), 0, 0, kFalse);
    });
  });
  p.loop(1, count, [&](std::int16_t i) { keyColours(c, p, keys(i)); });
  p.loop(1, count, [&](std::int16_t i) {
    p.step([&] { keys(i).setPicture(LadeBild(c.process, pictureName(c, *(suffixes.begin() + (i - 1))))); });
  });
  p.loop(1, count, [&](std::int16_t i) { p.step([&] { keys(i).refresh(); }); });
}

// --- frame and shift keys -------------------------------------------------------------------------

void frame(Control& c, Procedure& p) {
  const ScreenGeometry& s = c.process.screen;
  Elements& ui = c.ui;
  p.step([&] { ui.surface.setHeight(15360 * s.ScaleY); });
  p.step([&] { ui.surface.setWidth(19200 * s.ScaleX); });

  p.step([&] { place(c, ui.Fusszeile, 1620 * s.ScaleY, 0, 13740 * s.ScaleY, 19200 * s.ScaleX, kFalse); });
  p.step([&] { place(c, ui.Header, 1560 * s.ScaleY, 0, 0, 19200 * s.ScaleX, kFalse); });
  p.step([&] { place(c, ui.Ueberschrift, 0, 0, 0, 0, kTrue); });
  p.step([&] { place(c, ui.DatumAnzeige, 0, 0, 0, 0, kTrue); });
  p.step([&] { place(c, ui.ZeitAnzeige, 0, 0, 0, 0, kTrue); });

  p.step([&] { c.view.LineWidth = smallScreen(c) ? 1 : 2; });
}

void shiftKeys(Control& c, Procedure& p) {
  forms::ElementSet<forms::Key>& keys = c.ui.SchichtTaste;
  p.step([&] {
    if (smallScreen(c)) {
      place(c, keys(1), pxY(c, 27), pxX(c, 409), pxY(c, 94), pxX(c, 26), kTrue);
    } else if (c.process.screen.Resolution == kDesignResolution) {
      place(c, keys(1), pxY(c, 44), pxX(c, 649), pxY(c, 163), pxX(c, 43), kTrue);
    } else {
      // The design screen's pixel values would put the key over the date label on a narrower
      // panel; there it is scaled like its neighbours.
      place(c, keys(1), 0, 0, 0, 0, kTrue);
    }
  });
  // Key 1 is the rightmost; the others follow leftwards, one pixel apart.
  p.loop(2, 8, [&](std::int16_t i) {
    p.step([&] {
      const Element& before = keys(i - 1);
      place(c, keys(i), before.height(), before.left() - before.width() - pxX(c, 1), before.top(), 0, kTrue);
    });
  });
}

// --- table rows -----------------------------------------------------------------------------------

void markKeys(Control& c, Procedure& p) {
  forms::ElementSet<forms::Key>& keys = c.ui.MTaste;
  p.step([&] { place(c, keys(1), 0, 0, 0, 0, kFalse); });
  keyColours(c, p, keys(1));
  p.loop(2, kRows, [&](std::int16_t i) {
    p.step([&] {
      const Element& above = keys(i - 1);
      place(c, keys(i), 0, 0, above.top() + above.height() + pxY(c, 3), 0, kFalse);
    });
    keyColours(c, p, keys(i));
  });
}

void rowLabels(Control& c, Procedure& p) {
  Elements& ui = c.ui;
  p.loop(1, 4, [&](std::int16_t i) { p.step([&] { place(c, ui.Scala(i), 0, 0, 0, 0, kTrue); }); });

  p.loop(1, kRows, [&](std::int16_t i) {
    forms::Label& nummer = ui.Nummer(i);
    forms::Label& bezeichnung = ui.Bezeichnung(i);
    p.step([&] { place(c, nummer, 0, 0, ui.MTaste(i).top() + pxY(c, 1), 0, kTrue); });
    p.step([&] { nummer.setForeColor(c.view.MtbfColor); });
    p.step([&] {
      const float gap = pxX(c, smallScreen(c) ? 8 : 13);
      place(c, bezeichnung, 0, nummer.left() + nummer.width() + gap, ui.MTaste(i).top() + pxY(c, 1), 0,
            kTrue);
    });
    copyHeadingFont(p, ui.Ueberschrift, bezeichnung);
    p.step([&] { bezeichnung.setForeColor(c.view.MtbfColor); });
  });

  if (p.test([&] { return c.process.screen.Arabic != 0; })) {
    p.loop(1, kRows,
           [&](std::int16_t i) { p.step([&] { ui.Bezeichnung(i).setAlignment(forms::Alignment::Right); }); });
  }
}

void scrollBar(Control& c, Procedure& p) {
  Elements& ui = c.ui;
  p.step([&] { ui.ScrollBar.setLineWidth(c.view.LineWidth); });
  p.step([&] {
    const Element& first = ui.MTaste(1);
    const Element& last = ui.MTaste(kRows);
    place(c, ui.ScrollBar, last.top() + last.height() - first.top() + pxY(c, 2), 0, first.top() - pxY(c, 1),
          0, kFalse);
  });
  p.step([&] { ui.ScrollBar.setLeft(smallScreen(c) ? 11385 : 18165 * c.process.screen.ScaleX); });
}

void valueColumns(Control& c, Procedure& p) {
  Elements& ui = c.ui;
  p.loop(1, kRows, [&](std::int16_t i) {
    for (forms::ElementSet<forms::Label>* column : {&ui.MPBF, &ui.MTBF, &ui.Zeit, &ui.Zahl})
      p.step([&] { place(c, (*column)(i), 0, 0, ui.MTaste(i).top() + pxY(c, 1), 0, kTrue); });
  });
}

}  // namespace

// --- the layout half of the start-up --------------------------------------------------------------

void startupLayout(Control& c, Procedure& p) {
  Elements& ui = c.ui;
  StatusView& v = c.view;

  p.step([&] { HoleAufloesung(c.process, kDesignResolution); });
  frame(c, p);
  shiftKeys(c, p);
  markKeys(c, p);
  rowLabels(c, p);
  scrollBar(c, p);
  valueColumns(c, p);
  p.step([&] { v.ScrollOffset = 0; });

  p.step([&] { ui.surface.setBackColor(v.BackgroundColor); });
  p.step([&] { ui.Ueberschrift.setBackColor(v.BackgroundColor); });
  p.loop(1, 8, [&](std::int16_t i) {
    keyColours(c, p, ui.SchichtTaste(i));
    p.step([&] { ui.SchichtTaste(i).refresh(); });
  });

  p.step([&] { SchichtAuswahlAnzeigen(c); });

  keyRow(c, p, ui.AuswahlTaste, {"_Status_", "_Warning_", "_Reject_"});
  keyRow(c, p, ui.ZoomTaste, {"_ZoomPl_", "_ZoomMi_"});
  keyRow(c, p, ui.SortTaste, {"_Sort1_", "_Sort2_"});

  p.loop(1, 7, [&](std::int16_t i) {
    p.step([&] { ui.HinterGrund(i).setFillColor(v.StripeColor); });
    p.step([&] { ui.HinterGrund(i).setBorderColor(v.StripeColor); });
  });

  // One picture shared by all mark keys.
  p.step([&] { v.MarkPicture = LadeBild(c.process, pictureName(c, "_Mark_")); });
  p.loop(1, kRows, [&](std::int16_t i) {
    p.step([&] { ui.MTaste(i).setPicture(v.MarkPicture); });
    p.step([&] { ui.MTaste(i).refresh(); });
  });

  p.step([&] { place(c, ui.AuswurfVerdecken, 0, 0, 0, 0, kFalse); });
  p.step([&] { ui.AuswurfVerdecken.setBackColor(v.BackgroundColor); });

  p.step([&] { NeuerModus(c); });

  // The archive key: offered only with an age limit.
  if (p.test([&] { return v.ArchivMaxAgeInDays != 0; })) {
    forms::Key& archive = ui.SchichtTaste(8);
    p.step([&] { archive.setText(""); });
    p.step([&] { archive.setPicture(LadeBild(c.process, pictureName(c, "More_"))); });
    p.step([&] { archive.refresh(); });
  }
}

}  // namespace qmv
