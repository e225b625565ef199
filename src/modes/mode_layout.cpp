#include "modes/mode_layout.h"

#include <string>

#include "control/control.h"
#include "geometry/pictures.h"
#include "geometry/positioning.h"
#include "modes/mode_selection.h"
#include "services/mode_table.h"
#include "services/profile_lookup.h"

// Sections: stripe table, helpers, the mode block, colours and scale, background picture,
// NeuerModus.

namespace qmv {

namespace {

constexpr const char* kProgramIni = "Parameter\\Program.ini";

// --- stripe table --------------------------------------------------------------------------------

struct Stripe {
  float left, width;
};
constexpr Stripe kStripes[2][7] = {
    {{135, 780}, {960, 4080}, {5085, 3165}, {8295, 600}, {8940, 1020}, {10005, 465}, {10515, 870}},
    {{240, 1245}, {1575, 6555}, {8220, 5010}, {13320, 930}, {14340, 1590}, {16020, 720}, {16830, 1320}},
};

// --- helpers --------------------------------------------------------------------------------------

bool smallScreen(const Control& c) { return c.process.screen.Resolution == 800; }

std::int16_t snapY(Control& c, float twips) {
  return KorrekturTwipPix(c.process, twips, kFalse, kDesignResolution, kDesignTwipsPerPixel,
                          kDesignTwipsPerPixel);
}
std::int16_t snapX(Control& c, float twips) {
  return KorrekturTwipPix(c.process, twips, kTrue, kDesignResolution, kDesignTwipsPerPixel,
                          kDesignTwipsPerPixel);
}

// The large table is drawn for 1280 pixels; on a narrower large screen (1024) its figures would put
// the right-hand columns beyond the panel's edge and under the scroll bar, so they follow the
// screen's width there, snapped down to whole pixels like everything else that is scaled.
float largeX(Control& c, float twips) {
  if (smallScreen(c) || c.process.screen.Resolution == kDesignResolution) return twips;
  return snapX(c, twips * c.process.screen.ScaleX);
}

// Sets the column table (the columns the mode uses) and the bar area for the resolution.
void setColumns(Control& c, Procedure& p, const Mode& mode) {
  const ModeColumns& t = mode.columns[smallScreen(c) ? 0 : 1];
  for (int k = 0; k < 4; ++k) {
    if (t.width[k] == 0) continue;
    p.step([&] { c.view.ColumnLeft(k + 1) = largeX(c, t.left[k]); });
    p.step([&] { c.view.ColumnWidth(k + 1) = largeX(c, t.width[k]); });
  }
  p.step([&] { c.view.BarLeft = largeX(c, t.barLeft); });
  p.step([&] { c.view.BarWidth = largeX(c, t.barWidth); });
}

void setStripes(Control& c, Procedure& p) {
  const Stripe* s = kStripes[smallScreen(c) ? 0 : 1];
  p.loop(1, 7, [&](std::int16_t k) {
    p.step([&] { c.ui.HinterGrund(k).setLeft(largeX(c, s[k - 1].left)); });
    p.step([&] { c.ui.HinterGrund(k).setWidth(largeX(c, s[k - 1].width)); });
  });
}

void placeColumn(Control& c, Procedure& p, forms::ElementSet<forms::Label>& labels, int row, int column) {
  p.step([&] { labels(row).setLeft(c.view.ColumnLeft(column)); });
  p.step([&] { labels(row).setWidth(c.view.ColumnWidth(column)); });
}

// Both bars of row i, below and above the top edge of its number.
void placeBars(Control& c, Procedure& p, int i) {
  const float v = c.process.screen.ScaleY;
  p.step([&] { c.ui.BalkenZeit(i).setLeft(c.view.BarLeft); });
  p.step([&] { c.ui.BalkenZeit(i).setTop(snapY(c, c.ui.Nummer(i).top() - 30 * v)); });
  p.step([&] { c.ui.BalkenZeit(i).setHeight(snapY(c, 240 * v)); });
  p.step([&] { c.ui.BalkenAnzahl(i).setLeft(c.view.BarLeft); });
  p.step([&] { c.ui.BalkenAnzahl(i).setTop(snapY(c, c.ui.Nummer(i).top() + 210 * v)); });
  p.step([&] { c.ui.BalkenAnzahl(i).setHeight(snapY(c, 225 * v)); });
}

// The configured table size: at least `minimum`, then down to a multiple of 16. A missing entry
// reads as -1 and so becomes the minimum.
void readTableSize(Control& c, Procedure& p, const Mode& mode) {
  std::int16_t& member = c.view.*(mode.tableSize);
  p.assign(member, [&] {
    return LoadIniInteger(c.process, "Project", mode.tableSizeKey, kProgramIni, kTrue, kFalse);
  });
  p.step([&] {
    if (member < mode.tableSizeMinimum) member = mode.tableSizeMinimum;
  });
  p.step([&] { member = static_cast<std::int16_t>(member / 16 * 16); });
}

void showSortKeys(Control& c, Procedure& p, bool show) {
  p.step([&] { c.ui.SortTaste(1).setVisible(show); });
  p.step([&] { c.ui.SortTaste(2).setVisible(show); });
}

// --- the mode block ------------------------------------------------------------------------------

// Without the second value the count bar alone fills the height of both bars.
void placeCountBarAlone(Control& c, Procedure& p, int i) {
  const float v = c.process.screen.ScaleY;
  p.step([&] { c.ui.BalkenAnzahl(i).setLeft(c.view.BarLeft); });
  p.step([&] { c.ui.BalkenAnzahl(i).setTop(snapY(c, c.ui.Nummer(i).top() - 30 * v)); });
  p.step([&] { c.ui.BalkenAnzahl(i).setHeight(add16(snapY(c, 225 * v), snapY(c, 240 * v))); });
}

void modeBlock(Control& c, Procedure& p, const Mode& mode) {
  const bool second = showsSecond(mode, c.view.WithRejectCounter);
  if (mode.tableSizeFirst) readTableSize(c, p, mode);
  setColumns(c, p, mode);
  if (mode.setsStripes) setStripes(c, p);
  p.loop(1, kRows, [&](std::int16_t i) {
    if (mode.showsMtbf) {
      placeColumn(c, p, c.ui.MPBF, i, 4);
      p.step([&] { c.ui.MPBF(i).setForeColor(c.view.MtbfColor); });
      placeColumn(c, p, c.ui.MTBF, i, 3);
      p.step([&] { c.ui.MTBF(i).setForeColor(c.view.MtbfColor); });
    }
    placeColumn(c, p, c.ui.Zeit, i, 2);
    p.step([&] { c.ui.Zeit(i).setAlignment(mode.zeitAlignment); });
    placeColumn(c, p, c.ui.Zahl, i, 1);
    if (second) {
      placeBars(c, p, i);
    } else {
      placeCountBarAlone(c, p, i);
    }
  });
  if (!mode.tableSizeFirst) readTableSize(c, p, mode);
  p.step([&] { c.ui.Ueberschrift.setTextKey(mode.headingKey); });
  // One value per entry leaves nothing to choose between: no sort keys, and the cover hides the
  // second value's column of the background picture. A mode whose second value depends on the
  // plant decides the cover first.
  if (mode.secondNeedsCounter) {
    p.step([&] { c.ui.AuswurfVerdecken.setVisible(!second); });
    showSortKeys(c, p, second);
  } else {
    showSortKeys(c, p, true);
    p.step([&] { c.ui.AuswurfVerdecken.setVisible(false); });
  }
}

// --- colours and scale ----------------------------------------------------------------------------

void coloursAndScale(Control& c, Procedure& p, const Mode* mode) {
  p.loop(1, kRows, [&](std::int16_t i) {
    p.step([&] { c.ui.BalkenZeit(i).setBorderColor(c.view.TimeColor); });
    p.step([&] { c.ui.BalkenZeit(i).setFillColor(c.view.TimeColor); });
    p.step([&] { c.ui.BalkenAnzahl(i).setBorderColor(c.view.CountColor); });
    p.step([&] { c.ui.BalkenAnzahl(i).setFillColor(c.view.CountColor); });
    p.step([&] { c.ui.Zahl(i).setForeColor(c.view.CountColor); });
    p.step([&] { c.ui.Zeit(i).setForeColor(c.view.TimeColor); });
  });

  // The first caption starts, and the last one ends, one line width beyond the bar area.
  float overhang = 0, span = 0;
  std::int16_t d = 0;
  auto& scala = c.ui.Scala;
  p.step([&] { overhang = static_cast<float>(c.view.LineWidth) * c.process.screen.TwipsPerPixelX; });
  p.step([&] { scala(1).setLeft(c.view.BarLeft - overhang); });
  p.step([&] { scala(4).setLeft(c.view.BarLeft + c.view.BarWidth - scala(4).width() + overhang); });
  p.step([&] { span = scala(4).left() + scala(4).width() - scala(1).left(); });
  if (mode && mode->scaleInThirds) {
    // Captions centred at the thirds.
    p.step([&] { d = snapX(c, span / 3); });
    p.step([&] { scala(2).setLeft(scala(1).left() + static_cast<float>(d) - scala(2).width() / 2); });
    p.step(
        [&] { scala(3).setLeft(scala(1).left() + static_cast<float>(mul16(2, d)) - scala(3).width() / 2); });
    p.step([&] { scala(3).setVisible(true); });
  } else {
    // Start, middle and end.
    p.step([&] { d = snapX(c, span / 2); });
    p.step([&] { scala(2).setLeft(scala(1).left() + static_cast<float>(d) - scala(2).width() / 2); });
    p.step([&] { scala(3).setVisible(false); });
  }
}

// --- background picture ---------------------------------------------------------------------------

void backgroundPicture(Control& c, Procedure& p, const Mode& mode) {
  std::string name;
  p.step([&] {
    const char* part = mode.picturePart[c.view.HinterBde != 0 ? 1 : 0];
    name = c.view.OcxName + "\\" + c.view.OcxName + part + c.process.screen.ResolutionText + ".bmp";
  });
  // The loader warns about a missing picture and returns an empty one: the surface is then bare.
  p.step([&] { c.ui.surface.setPicture(LadeBild(c.process, name)); });
}

}  // namespace

// --- NeuerModus -----------------------------------------------------------------------------------

void NeuerModus(Control& c) {
  Procedure p(c.process.errors, "NeuerModus");

  p.step([&] { ModusAnzeigen(c); });

  const Mode* mode = modeOf(c.view.Modus);
  if (mode) modeBlock(c, p, *mode);
  coloursAndScale(c, p, mode);
  if (mode) backgroundPicture(c, p, *mode);
}

}  // namespace qmv
