/*
 * Runs NeuerModus for different modes and resolutions and checks the arrangement it leaves:
 * columns, stripes, bars, scale captions, table sizes, heading and background picture. The fixture
 * first sets up the screen geometry, which the layout reads, so setScreen has to come before
 * layout. Results are read from the view's fields and from the elements, and the journal shows
 * which properties were never written. Positions are in twips, 15 to a pixel.
 */
#include "modes/mode_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "geometry/positioning.h"
#include "support/by_name.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using forms::rgb;

// Three different colours, so a column or bar painted with another one's colour is noticed.
constexpr std::int32_t kCount = rgb(0, 255, 255), kTime = rgb(255, 255, 0), kMtbf = rgb(255, 255, 255);

struct ModeLayoutTest : test::ControlFixture {
  ModeLayoutTest() {
    // The picture's folder and the start of its file name come from this.
    view().OcxName = "QMV_VazezeDur";
    view().CountColor = kCount;
    view().TimeColor = kTime;
    view().MtbfColor = kMtbf;
    setScreen(1280);
  }
  // The geometry start-up leaves for the panel's resolution.
  void setScreen(int resolution) {
    tp.variables.define("parameter<.aufloesung>", Value::i16(static_cast<std::int16_t>(resolution)));
    tp.variables.define("Ch-1.param_client<.arabisch>", Value::flag(false));
    HoleAufloesung(process, kDesignResolution);
    // The scale captions reach 15 twips per unit of line width beyond the bar area, hence 15 at
    // 800 and 30 otherwise.
    view().LineWidth = resolution == 800 ? 1 : 2;
  }
  void programIni(const std::string& project) {
    tp.dir.write("Parameter/Program.ini", "[Project]\n" + project);
  }
  // The counter flag makes a difference in mode 3, where it decides between two bars per row and a
  // single tall one.
  void layout(int modus, bool withCounter = false) {
    view().Modus = static_cast<std::int16_t>(modus);
    view().WithRejectCounter = flag(withCounter);
    NeuerModus(control);
  }
  // Rounds down to a whole pixel of 15 twips, for example 10704 to 10695.
  static float snap(float twips) { return std::floor(twips / 15) * 15; }
};

// --- column table ---------------------------------------------------------------------------------

struct ColumnCase {
  const char* name;
  // The resolution is the panel's width in pixels and selects the geometry through setScreen.
  int modus, resolution;
  float zahl[2], zeit[2], mtbf[2], mpbf[2];  // left, width; mtbf/mpbf only in mode 1
  float barLeft, barWidth;
  const char* heading;
  // Numeric value of the alignment expected for Zeit; mode 3 differs from the other two.
  std::int16_t zeitAlignment;
};
// googletest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

// The 1024 figures are the 1280 ones times 0.8, rounded down to a multiple of 15: 13380 gives
// 10704 and then 10695, and 8225 gives 6580 and then 6570. The 1280 figures are used as they
// stand, even 8225, which is no multiple of 15.
const ColumnCase kColumnCases[] = {
    {"Status1280",
     1,
     1280,
     {13380, 825},
     {14400, 1485},
     {16080, 615},
     {16890, 1245},
     8225,
     5010,
     "@QMV_Status.0",
     2},
    {"Status800",
     1,
     800,
     {8340, 525},
     {8985, 930},
     {10050, 390},
     {10560, 795},
     5085,
     3165,
     "@QMV_Status.0",
     2},
    // At 1024 the large table follows the screen width, snapped down to whole pixels.
    {"Status1024",
     1,
     1024,
     {10695, 660},
     {11520, 1185},
     {12855, 480},
     {13500, 990},
     6570,
     4005,
     "@QMV_Status.0",
     2},
    {"Warnings1280", 2, 1280, {13380, 1275}, {14850, 1485}, {}, {}, 8225, 5010, "@QMV_Warnings.0", 2},
    {"Warnings800", 2, 800, {8340, 810}, {9270, 930}, {}, {}, 5085, 3165, "@QMV_Warnings.0", 2},
    {"Warnings1024", 2, 1024, {10695, 1020}, {11880, 1185}, {}, {}, 6570, 4005, "@QMV_Warnings.0", 2},
    {"Rejects1280", 3, 1280, {13380, 1275}, {14850, 1275}, {}, {}, 8225, 5010, "@QMV_Reject.0", 1},
    {"Rejects800", 3, 800, {8340, 810}, {9270, 810}, {}, {}, 5085, 3165, "@QMV_Reject.0", 1},
    {"Rejects1024", 3, 1024, {10695, 1020}, {11880, 1020}, {}, {}, 6570, 4005, "@QMV_Reject.0", 1},
};

struct ColumnTable : ModeLayoutTest, ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnTable, PlacesColumnsBarsHeadingAndColours) {
  const ColumnCase& k = GetParam();
  setScreen(k.resolution);
  // With the counter on, mode 3 also places both bars and shows both sort keys, so one set of
  // checks fits all three modes.
  layout(k.modus, true);

  EXPECT_EQ(view().ColumnLeft(1), k.zahl[0]);
  EXPECT_EQ(view().ColumnWidth(1), k.zahl[1]);
  EXPECT_EQ(view().ColumnLeft(2), k.zeit[0]);
  EXPECT_EQ(view().ColumnWidth(2), k.zeit[1]);
  EXPECT_EQ(view().BarLeft, k.barLeft);
  EXPECT_EQ(view().BarWidth, k.barWidth);
  // Two rows far apart show that the columns are set along the table and not just in its first
  // row.
  for (int i : {1, 19}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ui().Zahl(i).left(), k.zahl[0]);
    EXPECT_EQ(ui().Zahl(i).width(), k.zahl[1]);
    EXPECT_EQ(ui().Zeit(i).left(), k.zeit[0]);
    EXPECT_EQ(ui().Zeit(i).width(), k.zeit[1]);
    EXPECT_EQ(static_cast<std::int16_t>(ui().Zeit(i).alignment()), k.zeitAlignment);
    EXPECT_EQ(ui().BalkenZeit(i).left(), k.barLeft);
    EXPECT_EQ(ui().BalkenAnzahl(i).left(), k.barLeft);
    EXPECT_EQ(ui().Zahl(i).foreColor(), kCount);
    EXPECT_EQ(ui().Zeit(i).foreColor(), kTime);
    EXPECT_EQ(ui().BalkenZeit(i).fillColor(), kTime);
    EXPECT_EQ(ui().BalkenZeit(i).borderColor(), kTime);
    EXPECT_EQ(ui().BalkenAnzahl(i).fillColor(), kCount);
    EXPECT_EQ(ui().BalkenAnzahl(i).borderColor(), kCount);
    // Modes 2 and 3 have no figures for these columns; their table entries are zero and must not
    // be compared.
    if (k.modus == 1) {
      EXPECT_EQ(ui().MTBF(i).left(), k.mtbf[0]);
      EXPECT_EQ(ui().MTBF(i).width(), k.mtbf[1]);
      EXPECT_EQ(ui().MPBF(i).left(), k.mpbf[0]);
      EXPECT_EQ(ui().MPBF(i).width(), k.mpbf[1]);
      EXPECT_EQ(ui().MTBF(i).foreColor(), kMtbf);
      EXPECT_EQ(ui().MPBF(i).foreColor(), kMtbf);
    }
  }
  EXPECT_EQ(ui().Ueberschrift.textKey(), k.heading);
  EXPECT_TRUE(ui().SortTaste(1).visible());
  EXPECT_TRUE(ui().SortTaste(2).visible());
  EXPECT_FALSE(ui().AuswurfVerdecken.visible());
  EXPECT_TRUE(tp.reports.calls.empty());
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, ColumnTable, ::testing::ValuesIn(kColumnCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModeLayoutTest, StatusStripesFollowTheResolution) {
  // Each pair is left and width, for stripes 1 to 7.
  const float small[7][2] = {{135, 780},   {960, 4080},  {5085, 3165}, {8295, 600},
                             {8940, 1020}, {10005, 465}, {10515, 870}};
  const float large[7][2] = {{240, 1245},   {1575, 6555}, {8220, 5010}, {13320, 930},
                             {14340, 1590}, {16020, 720}, {16830, 1320}};
  // Both resolutions run on the same control, so a stripe not rewritten for 1280 would keep its
  // 800 figures and fail.
  for (int resolution : {800, 1280}) {
    SCOPED_TRACE(resolution);
    setScreen(resolution);
    layout(1);
    for (int k = 1; k <= 7; ++k) {
      const float* want = resolution == 800 ? small[k - 1] : large[k - 1];
      EXPECT_EQ(ui().HinterGrund(k).left(), want[0]) << k;
      EXPECT_EQ(ui().HinterGrund(k).width(), want[1]) << k;
    }
  }
}

// The large table's figures are made for 1280 pixels; at 1024 every value column, the bar area and
// every stripe must end inside the panel and left of the scroll bar.
TEST_F(ModeLayoutTest, At1024EverythingEndsLeftOfTheScrollBar) {
  setScreen(1024);
  // 18165 times 0.8 is 14532, which rounds down to 14520.
  ui().ScrollBar.setLeft(snap(18165 * 0.8f));  // start-up's 18165 x ScaleX, down to a whole pixel
  const float limit = ui().ScrollBar.left();
  // 15360 is the panel's width, 1024 pixels of 15 twips. The bar has to stand inside it, or the
  // checks below would prove too little.
  ASSERT_LT(limit, 15360);
  // Mode 1 comes first and places MTBF and MPBF; modes 2 and 3 leave them there, so their edges
  // are checked in every round. The tightest value column is MPBF: 13500 + 990 = 14490, still
  // below 14520.
  for (int modus : {1, 2, 3}) {
    SCOPED_TRACE(modus);
    layout(modus, true);
    for (int i = 1; i <= kRows; ++i)
      for (forms::AnySet* set : ElementSets{&ui().Zahl, &ui().Zeit, &ui().MTBF, &ui().MPBF}) {
        const forms::Element& e = (*set)(i);
        EXPECT_LE(e.left() + e.width(), limit) << e.name() << i;
      }
    EXPECT_LE(view().BarLeft + view().BarWidth, limit);
    // The last caption reaches 30 twips beyond the bar area, so it needs a check of its own.
    EXPECT_LE(ui().Scala(4).left() + ui().Scala(4).width(), limit);
    for (int k = 1; k <= 7; ++k) {
      EXPECT_LE(ui().HinterGrund(k).left() + ui().HinterGrund(k).width(), limit) << k;
      EXPECT_EQ(std::fmod(ui().HinterGrund(k).left(), 15.0f), 0) << k;
    }
  }
}

TEST_F(ModeLayoutTest, Mode2LeavesTheStatusColumnsAndStripes) {
  setScreen(800);
  // Mode 1 puts the status columns and stripes in place; the checks then show what mode 2 has left
  // untouched.
  layout(1);
  layout(2);
  EXPECT_EQ(ui().MTBF(7).left(), 10050);
  EXPECT_EQ(ui().MTBF(7).width(), 390);
  EXPECT_EQ(ui().MPBF(7).left(), 10560);
  EXPECT_EQ(ui().MPBF(7).width(), 795);
  EXPECT_EQ(view().ColumnLeft(3), 10050);
  EXPECT_EQ(view().ColumnLeft(4), 10560);
  EXPECT_EQ(ui().HinterGrund(4).left(), 8295);
  EXPECT_EQ(ui().HinterGrund(7).width(), 870);
  EXPECT_EQ(ui().Zahl(7).width(), 810);  // mode 2's own column
}

// --- rows and bars --------------------------------------------------------------------------------

TEST_F(ModeLayoutTest, BarsSnapAroundTheRowTop) {
  setScreen(800);
  const float v = process.screen.ScaleY;
  // A top that is no multiple of 15 makes the rounding visible.
  ui().Nummer(3).setTop(2000);
  layout(2);
  EXPECT_EQ(ui().BalkenZeit(3).top(), snap(2000 - 30 * v));
  EXPECT_EQ(ui().BalkenZeit(3).height(), snap(240 * v));  // 135
  EXPECT_EQ(ui().BalkenAnzahl(3).top(), snap(2000 + 210 * v));
  EXPECT_EQ(ui().BalkenAnzahl(3).height(), snap(225 * v));  // 120
  // The fixed numbers guard against an error shared with the formulas above. They also show that
  // the bars meet without a gap: the time bar runs from 1980 over 135 twips to 2115, where the
  // count bar starts.
  EXPECT_EQ(ui().BalkenZeit(3).top(), 1980);
  EXPECT_EQ(ui().BalkenAnzahl(3).top(), 2115);
}

TEST_F(ModeLayoutTest, RejectsWithoutCounterHaveOneTallCountBar) {
  setScreen(800);
  // Remembered before the layout, because without a counter the time bar must stay where it was.
  const float designTimeTop = ui().BalkenZeit(5).top();
  // Drops the writes made so far, so the empty-journal checks below speak for this layout alone.
  ui().journal.clear();
  layout(3, false);
  const float v = process.screen.ScaleY, t = ui().Nummer(5).top();
  EXPECT_EQ(ui().BalkenAnzahl(5).top(), snap(t - 30 * v));
  // Two separately snapped parts: 120 + 135, where snapping the sum would give 270.
  EXPECT_EQ(ui().BalkenAnzahl(5).height(), 255);
  EXPECT_EQ(ui().BalkenAnzahl(5).left(), 5085);
  EXPECT_TRUE(ui().journal.of("BalkenZeit", "Top").empty());
  EXPECT_TRUE(ui().journal.of("BalkenZeit", "Left").empty());
  EXPECT_EQ(ui().BalkenZeit(5).top(), designTimeTop);
  // The cover and the two sort keys go together: without a counter the cover is shown and both
  // keys are hidden. The third caption is hidden in mode 3 with or without a counter.
  EXPECT_TRUE(ui().AuswurfVerdecken.visible());
  EXPECT_FALSE(ui().SortTaste(1).visible());
  EXPECT_FALSE(ui().SortTaste(2).visible());
  EXPECT_FALSE(ui().Scala(3).visible());
}

TEST_F(ModeLayoutTest, RejectsWithCounterPlaceBothBars) {
  setScreen(1280);
  layout(3, true);
  // At 1280 the distances of 30 and 210 twips from the row's top apply unscaled.
  const float t = ui().Nummer(19).top();
  EXPECT_EQ(ui().BalkenZeit(19).top(), t - 30);
  EXPECT_EQ(ui().BalkenAnzahl(19).top(), t + 210);
  EXPECT_EQ(ui().BalkenAnzahl(19).height(), 225);
  EXPECT_FALSE(ui().AuswurfVerdecken.visible());
  EXPECT_TRUE(ui().SortTaste(1).visible());
}

// --- table sizes ----------------------------------------------------------------------------------

struct SizeCase {
  const char* name;
  int modus;
  const char* project;  // Program.ini [Project] entries; nullptr: no file at all
  // Size expected for the table of the mode under test; the other two sizes must stay 0.
  std::int16_t expected;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// The size is raised to the mode's minimum and then cut to a multiple of 16. 300 alarms give 18
// times 16 = 288, and 100 alarms are raised to 256. 47 rejects are raised to 48, while 50 are cut
// to 48.
const SizeCase kSizeCases[] = {
    {"AlarmsNoFile", 1, nullptr, 256},
    {"AlarmsMissing", 1, "NumberOfWarnings=500\n", 256},
    {"AlarmsBelowMinimum", 1, "NumberOfAlarms=100\n", 256},
    {"Alarms300", 1, "NumberOfAlarms=300\n", 288},
    {"Alarms1000", 1, "NumberOfAlarms=1000\n", 992},
    {"Warnings170", 2, "NumberOfWarnings=170\n", 160},
    {"Warnings500", 2, "NumberOfWarnings=500\n", 496},
    {"Rejects50", 3, "NumberOfRejects=50\n", 48},
    {"Rejects47", 3, "NumberOfRejects=47\n", 48},
    {"Rejects64", 3, "NumberOfRejects=64\n", 64},
};

struct TableSize : ModeLayoutTest, ::testing::WithParamInterface<SizeCase> {};

TEST_P(TableSize, MinimumThenMultipleOf16) {
  const SizeCase& k = GetParam();
  // For a null entry no file is written at all, which is a different case from a file without the
  // entry.
  if (k.project) programIni(k.project);
  layout(k.modus);
  const std::int16_t sizes[] = {view().NumberOfAlarms, view().NumberOfWarnings, view().NumberOfRejects};
  // Only the size belonging to the active mode is read; the other two keep their initial 0.
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(sizes[m - 1], m == k.modus ? k.expected : 0) << m;
  // A missing entry is silent; the only message is the loader's for the missing background.
  ASSERT_EQ(tp.host.messages.size(), 1u);
  EXPECT_EQ(tp.host.messages[0].rfind("Picture '", 0), 0u) << tp.host.messages[0];
}

INSTANTIATE_TEST_SUITE_P(Modes, TableSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- scale ----------------------------------------------------------------------------------------

struct ScaleCase {
  const char* name;
  int modus, resolution;
  float left[4];  // Scala 1..4; Scala 3 only when shown
  // True where the scale is divided in three and shows the third caption, false where it is
  // halved.
  bool thirds;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

// Design caption widths 900; overhang 15 twips at 800 and 30 elsewhere.
const ScaleCase kScaleCases[] = {
    {"Status1280", 1, 1280, {8195, 9425, 11105, 12365}, true},
    {"Status800", 1, 800, {5070, 5685, 6750, 7365}, true},
    {"Status1024", 1, 1024, {6540, 7440, 8790, 9705}, true},
    {"Rejects1280", 3, 1280, {8195, 10280, 0, 12365}, false},
    {"Rejects800", 3, 800, {5070, 6210, 0, 7365}, false},
};

struct ScaleLayout : ModeLayoutTest, ::testing::WithParamInterface<ScaleCase> {};

// Scale length is the bar width plus both overhangs; a division is a third or half of it, rounded
// down to 15. For Status1280 that is 5010 + 60 = 5070, a third is 1690, rounded to 1680. The
// second caption is centred on the first division: 8195 + 1680 - 450 = 9425. The third stands at
// twice the division: 8195 + 3360 - 450 = 11105.
TEST_P(ScaleLayout, CaptionsStandAtStartDivisionsAndEnd) {
  const ScaleCase& k = GetParam();
  setScreen(k.resolution);
  layout(k.modus, true);
  const float overhang = k.resolution == 800 ? 15 : 30;
  EXPECT_EQ(ui().Scala(1).left(), view().BarLeft - overhang);
  // The last caption is aligned by its right edge, so its own width has to be added before
  // comparing.
  EXPECT_EQ(ui().Scala(4).left() + ui().Scala(4).width(), view().BarLeft + view().BarWidth + overhang);
  EXPECT_EQ(ui().Scala(1).left(), k.left[0]);
  EXPECT_EQ(ui().Scala(2).left(), k.left[1]);
  EXPECT_EQ(ui().Scala(4).left(), k.left[3]);
  EXPECT_EQ(ui().Scala(3).visible(), k.thirds);
  // The third position in the table is only a filler when the caption is hidden.
  if (k.thirds) {
    EXPECT_EQ(ui().Scala(3).left(), k.left[2]);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScaleLayout, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second division is twice the first in 16 bits: a doubling beyond 32767 is an overflow that
// leaves the third caption where it stood, not a position far off the panel.
TEST_F(ModeLayoutTest, TheDoubledDivisionOverflowsIn16Bits) {
  // The wide line makes the overhang 1500 times 15 = 22500. A division of 16665 still fits 16
  // bits, but twice that is 33330 and does not.
  view().LineWidth = 1500;  // S = 5010 + 2 * 22500, d = 16665
  const float before = ui().Scala(3).left();
  layout(1);
  // Bar left, minus the overhang, plus one division, minus half the caption's width of 900.
  EXPECT_EQ(ui().Scala(2).left(), 8225 - 22500 + 16665 - 450);
  EXPECT_EQ(ui().Scala(3).left(), before);
  // The failed position does not stop the caption from being shown, and it is reported once.
  EXPECT_TRUE(ui().Scala(3).visible());
  ASSERT_EQ(tp.reports.procedures(), std::vector<std::string>{"NeuerModus"});
  EXPECT_EQ(tp.reports.calls[0].description, "Overflow");
}

// --- background picture ---------------------------------------------------------------------------

TEST_F(ModeLayoutTest, BackgroundPictureNameCarriesSchemeModeAndResolution) {
  // The letter after the name is H or F depending on HinterBde; the next is S, W or R for modes 1,
  // 2 and 3, followed by the resolution.
  struct Case {
    int modus, resolution;
    bool hinterBde;
    const char* file;
  } cases[] = {
      {2, 1024, false, "QMV_VazezeDur/QMV_VazezeDur_F_W_1024.bmp"},
      {1, 1280, true, "QMV_VazezeDur/QMV_VazezeDur_H_S_1280.bmp"},
      {3, 800, false, "QMV_VazezeDur/QMV_VazezeDur_F_R_800.bmp"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    // The picture must exist before the layout looks for it; the returned full path is what the
    // host should be asked to load.
    const std::string full = tp.dir.write(k.file, "BM").string();
    setScreen(k.resolution);
    view().HinterBde = flag(k.hinterBde);
    layout(k.modus);
    // Stops here if nothing was loaded, since back() on an empty vector is undefined. The same
    // goes for the picture pointer below.
    ASSERT_FALSE(tp.host.loadedPictures.empty());
    EXPECT_EQ(tp.host.loadedPictures.back(), full);
    ASSERT_TRUE(ui().surface.picture());
    EXPECT_EQ(ui().surface.picture()->path, full);
  }
}

// --- failures and modes outside 1..3 --------------------------------------------------------------

TEST_F(ModeLayoutTest, RefusedElementIsReportedAndTheRestArranged) {
  // One refused property costs one report and nothing else: the same element still gets its width,
  // and the next row and the heading are still done.
  test::refuse(ui().Zahl(5), "Left");
  layout(1);
  ASSERT_EQ(tp.reports.procedures(), std::vector<std::string>{"NeuerModus"});
  EXPECT_EQ(ui().Zahl(5).width(), 825);
  EXPECT_EQ(ui().Zahl(6).left(), 13380);
  EXPECT_EQ(ui().Ueberschrift.textKey(), "@QMV_Status.0");
}

TEST_F(ModeLayoutTest, ModusOutsideTheModesArrangesOnlyColoursAndScale) {
  // Sizes and a picture are provided on purpose, so that untouched sizes and an empty picture list
  // result from the mode and not from missing files.
  programIni("NumberOfAlarms=300\nNumberOfWarnings=300\nNumberOfRejects=300\n");
  tp.dir.write("QMV_VazezeDur/QMV_VazezeDur_F_S_1280.bmp", "BM");
  for (int modus : {0, 4}) {
    SCOPED_TRACE(modus);
    // Emptied in each round, so the second mode is not judged by writes of the first.
    ui().journal.clear();
    layout(modus);
    EXPECT_EQ(view().NumberOfAlarms, 0);
    EXPECT_EQ(view().NumberOfWarnings, 0);
    EXPECT_EQ(view().NumberOfRejects, 0);
    EXPECT_TRUE(tp.host.loadedPictures.empty());
    EXPECT_TRUE(ui().journal.of("UserControl", "Picture").empty());
    EXPECT_TRUE(ui().journal.of("Ueberschrift", "TextKey").empty());
    EXPECT_TRUE(ui().journal.of("Zahl", "Left").empty());
    EXPECT_EQ(ui().BalkenAnzahl(1).fillColor(), kCount);
    EXPECT_FALSE(ui().Scala(3).visible());
    EXPECT_EQ(ui().Scala(1).left(), 0 - 30);  // no bar area was set
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

}  // namespace
}  // namespace qmv
