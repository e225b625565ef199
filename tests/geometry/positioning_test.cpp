#include "geometry/positioning.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/screen.h"
#include "support/by_name.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using forms::Element;
using forms::Kind;
using Strings = std::vector<std::string>;

struct Geometry : test::ControlFixture {
  Geometry() { tp.variables.define("Ch-1.param_client<.arabisch>", Value::flag(false)); }
  void atResolution(double pixels) {
    tp.variables.define("parameter<.aufloesung>", Value::dbl(pixels));
    HoleAufloesung(process, kDesignResolution);
  }
  // A label or text index at the given design geometry with the given font size, not journalled.
  template <class T = forms::Label>
  static T element(float left, float top, float width, float height, float fontSize,
                   forms::Journal* journal = nullptr, const char* name = "E") {
    T e(name, 0, journal);
    forms::Journal design;
    const forms::Journal::Designing designing(journal ? *journal : design);
    e.setLeft(left);
    e.setTop(top);
    e.setWidth(width);
    e.setHeight(height);
    e.font().setSize(fontSize);
    return e;
  }
  void place(Element& e, float h, float l, float t, float w, Flag font, Flag keepAlignment = kFalse) {
    PosObjekt(process, e, h, l, t, w, font, kMinimumFontSize, kDesignResolution, kDesignTwipsPerPixel,
              kDesignTwipsPerPixel, keepAlignment);
  }
};

// --- HoleAufloesung -------------------------------------------------------------------------------

struct ResolutionCase {
  const char* name;
  std::optional<Value> variable;  // none: the runtime lacks it
  std::int16_t resolution;
  const char* text;
  float scaleX, scaleY;
};

class Resolutions : public Geometry, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(Resolutions, GeometryFollowsTheVariableWithinTheDefinedRange) {
  const ResolutionCase& c = GetParam();
  if (c.variable) tp.variables.define("parameter<.aufloesung>", *c.variable);
  HoleAufloesung(process, kDesignResolution);
  EXPECT_EQ(process.screen.Resolution, c.resolution);
  EXPECT_EQ(process.screen.ResolutionText, c.text);
  EXPECT_EQ(process.screen.ScaleX, c.scaleX);
  EXPECT_EQ(process.screen.ScaleY, c.scaleY);
  EXPECT_EQ(process.screen.TwipsPerPixelX, 15);
  EXPECT_EQ(process.screen.TwipsPerPixelY, 15);
  EXPECT_EQ(tp.reports.procedures(), c.variable ? Strings{} : Strings{"HoleAufloesung"});
}

const ResolutionCase kResolutions[] = {
    {"Design", Value::dbl(1280), 1280, "1280", 1.0f, 1.0f},
    {"Mid", Value::dbl(1024), 1024, "1024", 0.8f, 0.75f},
    {"Small", Value::dbl(800), 800, "800", 0.625f, 0.5859375f},
    {"AboveDesign", Value::dbl(1600), 1280, "1280", 1.0f, 1.0f},
    {"BelowSmallest", Value::dbl(640), 1280, "1280", 1.0f, 1.0f},
    {"TextValue", Value::text("1024"), 1024, "1024", 0.8f, 0.75f},
    {"HalfRoundsToEven", Value::dbl(1023.5), 1024, "1024", 0.8f, 0.75f},
    {"Missing", std::nullopt, 1280, "1280", 1.0f, 1.0f},
    // No panel height is defined for 1152: it is taken as a 4:3 panel, 1152 x 864.
    {"UndefinedHeight", Value::dbl(1152), 1152, "1152", 0.9f, 0.84375f},
};

INSTANTIATE_TEST_SUITE_P(HoleAufloesung, Resolutions, ::testing::ValuesIn(kResolutions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Geometry, ArabicIsReadAsAFlagAndAFailedReadIsReported) {
  tp.variables.define("parameter<.aufloesung>", Value::dbl(1280));
  tp.variables.define("Ch-1.param_client<.arabisch>", Value::text("True"));
  HoleAufloesung(process, kDesignResolution);
  EXPECT_EQ(process.screen.Arabic, kTrue);

  tp.variables.define("Ch-1.param_client<.arabisch>", Value::text("maybe"));
  HoleAufloesung(process, kDesignResolution);
  EXPECT_EQ(process.screen.Arabic, kTrue);  // keeps its value
  EXPECT_EQ(tp.reports.procedures(), Strings{"HoleAufloesung"});
  EXPECT_EQ(tp.reports.calls[0].description, "Type mismatch");
}

TEST_F(Geometry, AFailedReadKeepsThePreviousResolution) {
  atResolution(1024);
  tp.variables.define("parameter<.aufloesung>", Value::text("wide"));
  HoleAufloesung(process, kDesignResolution);
  EXPECT_EQ(process.screen.Resolution, 1024);
  EXPECT_EQ(process.screen.ScaleY, 0.75f);
}

TEST_F(Geometry, AnUndefinedDesignResolutionFailsOnlyTheHeightScale) {
  atResolution(1024);
  tp.reports.calls.clear();
  tp.variables.define("parameter<.aufloesung>", Value::dbl(800));
  HoleAufloesung(process, 1000);
  EXPECT_EQ(process.screen.Resolution, 800);
  EXPECT_EQ(process.screen.ScaleX, 0.8f);
  EXPECT_EQ(process.screen.ScaleY, 0.75f);  // unchanged
  ASSERT_EQ(tp.reports.procedures(), Strings{"HoleAufloesung"});
  EXPECT_EQ(tp.reports.calls[0].description, "Division by zero");
}

// --- PosObjekt ------------------------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  double resolution;
  float design[4];  // left, top, width, height
  float fontSize;
  float args[4];  // height, left, top, width
  Flag font;
  float expected[4];  // left, top, width, height
  float expectedFont;
};

class Placing : public Geometry, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placing, ScalesSnapsAndSetsTheFont) {
  const PlaceCase& c = GetParam();
  atResolution(c.resolution);
  forms::Label e = element(c.design[0], c.design[1], c.design[2], c.design[3], c.fontSize);
  place(e, c.args[0], c.args[1], c.args[2], c.args[3], c.font);
  EXPECT_EQ(e.left(), c.expected[0]);
  EXPECT_EQ(e.top(), c.expected[1]);
  EXPECT_EQ(e.width(), c.expected[2]);
  EXPECT_EQ(e.height(), c.expected[3]);
  EXPECT_EQ(e.font().size(), c.expectedFont);
}

const PlaceCase kPlacing[] = {
    {"MidScreenLabel",
     1024,
     {1620, 4425, 6450, 405},
     15.75f,
     {0, 0, 0, 0},
     kTrue,
     {1290, 3315, 5160, 300},
     11},
    {"DesignKeepsGeometryRoundsFontUp",
     1280,
     {1620, 4425, 6450, 405},
     15.75f,
     {0, 0, 0, 0},
     kTrue,
     {1620, 4425, 6450, 405},
     16},
    {"DesignRoundsFontDown",
     1280,
     {11250, 2505, 2625, 600},
     20.25f,
     {0, 0, 0, 0},
     kTrue,
     {11250, 2505, 2625, 600},
     20},
    {"SmallFontRaisedToMinimum",
     800,
     {255, 4425, 1185, 405},
     12,
     {0, 0, 0, 0},
     kTrue,
     {150, 2580, 735, 225},
     8},
    {"SmallDateLabel",
     800,
     {11250, 2505, 2625, 600},
     20.25f,
     {0, 0, 0, 0},
     kTrue,
     {7020, 1455, 1635, 345},
     11},
    {"ExplicitValuesUnchanged",
     1024,
     {1620, 4425, 6450, 405},
     15.75f,
     {123.5f, 7, 8, 9},
     kTrue,
     {7, 8, 9, 123.5f},
     11},
    {"FontNotScaledWhenOff",
     1024,
     {1620, 4425, 6450, 405},
     15.75f,
     {0, 0, 0, 0},
     kFalse,
     {1290, 3315, 5160, 300},
     15.75f},
    // Only -1 switches the font scaling on.
    {"FontFlagOneIsNotTrue",
     1024,
     {1620, 4425, 6450, 405},
     15.75f,
     {0, 0, 0, 0},
     1,
     {1290, 3315, 5160, 300},
     15.75f},
    {"NegativeLeftFloorsDownward", 1024, {-20, 0, 0, 0}, 10, {0, 0, 0, 0}, kFalse, {-30, 0, 0, 0}, 10},
};

INSTANTIATE_TEST_SUITE_P(PosObjekt, Placing, ::testing::ValuesIn(kPlacing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Geometry, PropertiesAreWrittenHeightLeftTopWidth) {
  atResolution(1024);
  forms::Journal journal;
  journal.enabled = true;
  forms::Label j = element(1620, 4425, 6450, 405, 15.75f, &journal, "J");
  place(j, 0, 0, 0, 0, kTrue);
  Strings order;
  for (const auto& w : journal.writes()) order.push_back(w.property);
  EXPECT_EQ(order, (Strings{"Font.Size", "Height", "Left", "Top", "Width"}));
}

TEST_F(Geometry, ARefusedPropertyIsReportedAndTheOthersAreStillSet) {
  atResolution(1024);
  forms::Label e = element(1620, 4425, 6450, 405, 15.75f);
  test::refuse(e, "Top");
  place(e, 0, 0, 0, 0, kTrue);
  EXPECT_EQ(tp.reports.procedures(), Strings{"PosObjekt"});
  EXPECT_EQ(e.height(), 300);
  EXPECT_EQ(e.left(), 1290);
  EXPECT_EQ(e.width(), 5160);
  test::allow(e, "Top");
  EXPECT_EQ(e.top(), 4425);
}

TEST_F(Geometry, AnElementWithoutFontIsStillPlaced) {
  atResolution(1024);
  forms::Shape e("K", 0, nullptr);
  e.setLeft(660);
  e.setTop(660);
  e.setWidth(660);
  e.setHeight(660);
  place(e, 0, 0, 0, 0, kTrue);
  EXPECT_FALSE(tp.reports.procedures().empty());
  for (const auto& name : tp.reports.procedures()) EXPECT_EQ(name, "PosObjekt");
  EXPECT_EQ(e.left(), 525);
  EXPECT_EQ(e.height(), 495);
}

struct MirrorCase {
  const char* name;
  bool arabic;
  Flag keepAlignment;
  std::int16_t alignment, expected;
};

class Mirroring : public Geometry, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(Mirroring, TextIndexGetsFontClassAndMirroredAlignment) {
  const MirrorCase& c = GetParam();
  tp.variables.define("Ch-1.param_client<.arabisch>", Value::flag(c.arabic));
  atResolution(1024);
  auto e = element<forms::TextIndex>(0, 1560, 19200, 680, 20.25f);
  e.setAlignment(static_cast<forms::Alignment>(c.alignment));
  place(e, 0, 0, 0, 0, kTrue, c.keepAlignment);
  EXPECT_EQ(e.fontClass(), "LSU15");
  // The stored code: 3..5 are the mirrored 0..2.
  EXPECT_EQ(static_cast<std::int16_t>(e.alignment()) + (e.mirrored() ? 3 : 0), c.expected);
  EXPECT_EQ(e.font().size(), 20.25f);  // the class carries the size
  EXPECT_TRUE(tp.reports.procedures().empty());
}

const MirrorCase kMirroring[] = {
    {"ArabicLeft", true, kFalse, 0, 3},   {"ArabicRight", true, kFalse, 1, 4},
    {"ArabicCentre", true, kFalse, 2, 5}, {"ArabicAlreadyMirrored", true, kFalse, 3, 3},
    {"KeepAlignment", true, 1, 1, 1},     {"NotArabic", false, kFalse, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(PosObjekt, Mirroring, ::testing::ValuesIn(kMirroring),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Geometry, TextIndexAtDesignResolutionGetsItsRoundedClass) {
  atResolution(1280);
  auto e = element<forms::TextIndex>(0, 1560, 19200, 680, 20.25f);
  place(e, 0, 0, 0, 0, kTrue);
  EXPECT_EQ(e.fontClass(), "LSU20");
}

// --- KorrekturTwipPix -----------------------------------------------------------------------------

struct SnapCase {
  const char* name;
  float value;
  Flag horizontal;
  float twipsX, twipsY;
  std::int16_t expected;
};

class Snapping : public Geometry, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(Snapping, SnapsDownToWholePixels) {
  const SnapCase& c = GetParam();
  tp.host.twipsX = c.twipsX;
  tp.host.twipsY = c.twipsY;
  atResolution(1280);
  EXPECT_EQ(KorrekturTwipPix(process, c.value, c.horizontal, kDesignResolution, kDesignTwipsPerPixel,
                             kDesignTwipsPerPixel),
            c.expected);
  EXPECT_TRUE(tp.reports.procedures().empty());
}

const SnapCase kSnapping[] = {
    {"Fraction", 445.5f, kTrue, 15, 15, 435},
    {"NegativeGoesDown", -7, kTrue, 15, 15, -15},
    {"WholePixel", 450, kTrue, 15, 15, 450},
    {"VerticalAxis", 20, kFalse, 15, 12, 18},  // f = 144 / 15 = 9.6: 2 pixels of 9 twips
    {"HorizontalOnlyWhenMinusOne", 20, 1, 15, 12, 18},
};

INSTANTIATE_TEST_SUITE_P(KorrekturTwipPix, Snapping, ::testing::ValuesIn(kSnapping),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Geometry, SnappingFailuresAreReportedWithResultZero) {
  atResolution(1280);
  EXPECT_EQ(KorrekturTwipPix(process, 600000, kTrue, kDesignResolution, 15, 15), 0);
  ASSERT_EQ(tp.reports.procedures(), Strings{"KorrekturTwipPix"});
  EXPECT_EQ(tp.reports.calls[0].description, "Overflow");

  tp.reports.calls.clear();
  EXPECT_EQ(KorrekturTwipPix(process, 445.5f, kTrue, kDesignResolution, 0, 15), 0);
  ASSERT_FALSE(tp.reports.procedures().empty());
  EXPECT_EQ(tp.reports.calls[0].description, "Division by zero");
  for (const auto& name : tp.reports.procedures()) EXPECT_EQ(name, "KorrekturTwipPix");
}

}  // namespace
}  // namespace qmv
