#include "modes/mode_layout.h"

#include <string>

#include "control/control.h"
#include "geometry/pictures.h"
#include "geometry/positioning.h"
#include "services/profile_lookup.h"

// Sections: column and stripe tables, helpers, the mode blocks, colours and scale, NeuerModus.

namespace qmv {

namespace {

constexpr const char* kProgramIni = "Parameter\\Program.ini";
constexpr std::int16_t kAlignRight = 1, kAlignCentre = 2;

// --- column and stripe tables ---------------------------------------------------------------------

struct Columns {
  float left[4];
  float width[4];  // 0: the column is not set in this mode, the previous values stay
  float barLeft, barWidth;
};

// [mode - 1][0: 800, 1: the large screens]
constexpr Columns kColumns[3][2] = {
    {{{8340, 8985, 10050, 10560}, {525, 930, 390, 795}, 5085, 3165},
     {{13380, 14400, 16080, 16890}, {825, 1485, 615, 1245}, 8225, 5010}},
    {{{8340, 9270, 0, 0}, {810, 930, 0, 0}, 5085, 3165},
     {{13380, 14850, 0, 0}, {1275, 1485, 0, 0}, 8225, 5010}},
    {{{8340, 9270, 0, 0}, {810, 810, 0, 0}, 5085, 3165},
     {{13380, 14850, 0, 0}, {1275, 1275, 0, 0}, 8225, 5010}},
};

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
void setColumns(Control& c, Procedure& p, int modus) {
  const Columns& t = kColumns[modus - 1][smallScreen(c) ? 0 : 1];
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

void placeColumn(Control& c, Procedure& p, forms::ElementSet& labels, int row, int column) {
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
void readTableSize(Control& c, Procedure& p, std::int16_t& member, const char* key, std::int16_t minimum) {
  p.assign(member, [&] { return LoadIniInteger(c.process, "Project", key, kProgramIni, kTrue, kFalse); });
  p.step([&] {
    if (member < minimum) member = minimum;
  });
  p.step([&] { member = static_cast<std::int16_t>(member / 16 * 16); });
}

void showSortKeys(Control& c, Procedure& p, bool show) {
  p.step([&] { c.ui.SortTaste(1).setVisible(show); });
  p.step([&] { c.ui.SortTaste(2).setVisible(show); });
}

// --- the mode blocks ------------------------------------------------------------------------------

void statusBlock(Control& c, Procedure& p) {
  setColumns(c, p, 1);
  setStripes(c, p);
  p.loop(1, kRows, [&](std::int16_t i) {
    placeColumn(c, p, c.ui.MPBF, i, 4);
    p.step([&] { c.ui.MPBF(i).setColor("ForeColor", c.view.MtbfColor); });
    placeColumn(c, p, c.ui.MTBF, i, 3);
    p.step([&] { c.ui.MTBF(i).setColor("ForeColor", c.view.MtbfColor); });
    placeColumn(c, p, c.ui.Zeit, i, 2);
    p.step([&] { c.ui.Zeit(i).set("Alignment", Value::i16(kAlignCentre)); });
    placeColumn(c, p, c.ui.Zahl, i, 1);
    placeBars(c, p, i);
  });
  readTableSize(c, p, c.view.NumberOfAlarms, "NumberOfAlarms", 256);
  p.step([&] { c.ui.Ueberschrift.set("TextKey", Value::text("@QMV_Status.0")); });
  showSortKeys(c, p, true);
  p.step([&] { c.ui.AuswurfVerdecken.setVisible(false); });
}

void warningsBlock(Control& c, Procedure& p) {
  setColumns(c, p, 2);
  p.loop(1, kRows, [&](std::int16_t i) {
    placeColumn(c, p, c.ui.Zeit, i, 2);
    p.step([&] { c.ui.Zeit(i).set("Alignment", Value::i16(kAlignCentre)); });
    placeColumn(c, p, c.ui.Zahl, i, 1);
    placeBars(c, p, i);
  });
  readTableSize(c, p, c.view.NumberOfWarnings, "NumberOfWarnings", 160);
  p.step([&] { c.ui.Ueberschrift.set("TextKey", Value::text("@QMV_Warnings.0")); });
  showSortKeys(c, p, true);
  p.step([&] { c.ui.AuswurfVerdecken.setVisible(false); });
}

void rejectsBlock(Control& c, Procedure& p) {
  readTableSize(c, p, c.view.NumberOfRejects, "NumberOfRejects", 48);
  setColumns(c, p, 3);
  const float v = c.process.screen.ScaleY;
  p.loop(1, kRows, [&](std::int16_t i) {
    placeColumn(c, p, c.ui.Zeit, i, 2);
    p.step([&] { c.ui.Zeit(i).set("Alignment", Value::i16(kAlignRight)); });
    placeColumn(c, p, c.ui.Zahl, i, 1);
    if (p.test([&] { return c.view.WithRejectCounter != 0; })) {
      placeBars(c, p, i);
    } else {
      // Without a counter the count bar alone fills the height of both bars.
      p.step([&] { c.ui.BalkenAnzahl(i).setLeft(c.view.BarLeft); });
      p.step([&] { c.ui.BalkenAnzahl(i).setTop(snapY(c, c.ui.Nummer(i).top() - 30 * v)); });
      p.step([&] { c.ui.BalkenAnzahl(i).setHeight(add16(snapY(c, 225 * v), snapY(c, 240 * v))); });
    }
  });
  p.step([&] { c.ui.Ueberschrift.set("TextKey", Value::text("@QMV_Reject.0")); });
  if (p.test([&] { return c.view.WithRejectCounter != 0; })) {
    p.step([&] { c.ui.AuswurfVerdecken.setVisible(false); });
    showSortKeys(c, p, true);
  } else {
    // One value per entry: there is nothing to choose between.
    p.step([&] { c.ui.AuswurfVerdecken.setVisible(true); });
    showSortKeys(c, p, false);
  }
}

// --- colours and scale ----------------------------------------------------------------------------

void coloursAndScale(Control& c, Procedure& p) {
  p.loop(1, kRows, [&](std::int16_t i) {
    p.step([&] { c.ui.BalkenZeit(i).setColor("BorderColor", c.view.TimeColor); });
    p.step([&] { c.ui.BalkenZeit(i).setColor("FillColor", c.view.TimeColor); });
    p.step([&] { c.ui.BalkenAnzahl(i).setColor("BorderColor", c.view.CountColor); });
    p.step([&] { c.ui.BalkenAnzahl(i).setColor("FillColor", c.view.CountColor); });
    p.step([&] { c.ui.Zahl(i).setColor("ForeColor", c.view.CountColor); });
    p.step([&] { c.ui.Zeit(i).setColor("ForeColor", c.view.TimeColor); });
  });

  // The first caption starts, and the last one ends, one line width beyond the bar area.
  float overhang = 0, span = 0;
  std::int16_t d = 0;
  auto& scala = c.ui.Scala;
  p.step([&] { overhang = static_cast<float>(c.view.LineWidth) * c.process.screen.TwipsPerPixelX; });
  p.step([&] { scala(1).setLeft(c.view.BarLeft - overhang); });
  p.step([&] { scala(4).setLeft(c.view.BarLeft + c.view.BarWidth - scala(4).width() + overhang); });
  p.step([&] { span = scala(4).left() + scala(4).width() - scala(1).left(); });
  if (c.view.Modus == 1 || c.view.Modus == 2) {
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

void backgroundPicture(Control& c, Procedure& p, int modus) {
  static constexpr const char* kParts[3][2] = {{"_F_S_", "_H_S_"}, {"_F_W_", "_H_W_"}, {"_F_R_", "_H_R_"}};
  std::string name;
  p.step([&] {
    const char* part = kParts[modus - 1][c.view.HinterBde != 0 ? 1 : 0];
    name = c.view.OcxName + "\\" + c.view.OcxName + part + c.process.screen.ResolutionText + ".bmp";
  });
  // The loader warns about a missing picture and returns an empty one: the surface is then bare.
  p.step([&] { c.ui.surface.setPicture(LadeBild(c.process, name)); });
}

}  // namespace

// --- NeuerModus -----------------------------------------------------------------------------------

void NeuerModus(Control& c) {
  Procedure p(c.process.errors, "NeuerModus");

  // FIXME: ModusAnzeigen (the three mode keys brought into line with Modus) joins here once the
  // mode keys are built.

  const std::int16_t modus = c.view.Modus;
  switch (modus) {
    case 1:
      statusBlock(c, p);
      break;
    case 2:
      warningsBlock(c, p);
      break;
    case 3:
      rejectsBlock(c, p);
      break;
    default:
      break;  // the presets keep Modus within 1..3
  }
  coloursAndScale(c, p);
  if (modus >= 1 && modus <= 3) backgroundPicture(c, p, modus);
}

}  // namespace qmv
