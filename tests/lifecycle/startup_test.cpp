/*
 * Runs UserControl_Initialize against a fake platform and checks what it leaves behind: the view's
 * settings, the elements' geometry, colours and fonts, the pictures, and the messages and reports.
 * The start-up takes its input from runtime variables, ini files and picture files, so a test must
 * prepare these before the call. All tests but the first start from configure(), and some then
 * override a variable or a file. Positions are in units of 15 to the pixel, so a 1280 pixel panel
 * is 19200 wide.
 */
#include "lifecycle/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/by_name.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using forms::Element;
using forms::rgb;
using Strings = std::vector<std::string>;

// The order is that in which the start-up loads the key pictures; the test of the missing folder
// compares its messages in this order.
const char* const kKeySuffixes[] = {"_Status_", "_Warning_", "_Reject_", "_ZoomPl_",
                                    "_ZoomMi_", "_Sort1_",   "_Sort2_"};

// The fixture prepares nothing by itself, so a test that calls neither configure() nor
// writePictures() sees a bare system. Both must come before UserControl_Initialize.
struct StartUp : test::ControlFixture {
  // A file named the way the system names it ("C:\TovinQMV\TQmv.ini"), written where it lands.
  void writeSystemFile(const std::string& systemName, const std::string& text) {
    const std::filesystem::path p = tp.files.map(systemName);
    // The stream below creates the file but not its directories.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  // A small, fully configured panel: machine 12 (M12) behind the data-collection system.
  void configure(int resolution, const std::string& general = "ArchivDir=e:\\Archive\n") {
    // Numbers are stored mostly as doubles although the view holds integers, so the start-up's
    // conversion is exercised as well.
    auto& v = tp.variables;
    // This variable and bildkennung are written by the start-up, and must exist for that: when
    // they are undefined the writes fail and are reported.
    v.define("Ch-1.intern<.ocxname>", Value::text(""));
    v.define("Ch-1.param_client<.bildkennung>", Value::i16(0));
    v.define("Ch-1.intern<.aktuelle_maschine>", Value::dbl(12));
    v.define("parameter<.maschinenbez_12>", Value::text("M12"));
    v.define("Ch-1.param_client<.formatdatum>", Value::dbl(2));
    v.define("tr1<.dateforarchive>", Value::text("2024-03-01"));
    v.define("Ch-1.param_client<.hinter_bde>", Value::flag(true));
    v.define("Ch-1.intern<.angewaehlteschicht>", Value::dbl(3));
    v.define("Ch-1.param_client<.arabisch>", Value::flag(false));
    v.define("parameter<.aufloesung>", Value::dbl(resolution));
    // The section name fits "M0" followed by the machine number, so machine 12 reads [M012]. [M02]
    // is a decoy that would give the topic "Wrong". The general entries are pasted in as they are,
    // so each must end with its own line feed or the next section header would join its line.
    writeSystemFile("C:\\TovinQMV\\TQmv.ini", "[GENERAL]\n" + general +
                                                  "[M012]\nTopic=Line12\nTypeAppendix=\n"
                                                  "[M02]\nTopic=Wrong\n");
    tp.dir.write("Parameter/Program.ini",
                 "[Project]\nWithRejectCounter=true\nNumberOfAlarms=500\nNumberOfWarnings=300\n"
                 "NumberOfRejects=100\n");
    // Modus stands under the component's name, while Zoom and Sort stand under a section made of
    // the machine prefix and the table. With Modus 3 that is the rejects' section.
    writeSystemFile("c:\\TovinPresets.ini",
                    "[QMV_VazezeDur]\nModus=3\n[M12_QMV_Rejects]\nZoom=200\nSort=true\n");
  }

  // Must get the same resolution as configure(), because the number is part of each file name: at
  // 1024 the start-up looks for "QMV_VazezeDur_Status_1024.gif". The contents are mere
  // placeholders.
  void writePictures(int resolution) {
    const std::string r = std::to_string(resolution);
    for (const char* suffix : kKeySuffixes)
      tp.dir.write(folder() + "QMV_VazezeDur" + suffix + r + ".gif", "GIF");
    tp.dir.write(folder() + "QMV_VazezeDur_Mark_" + r + ".gif", "GIF");
    tp.dir.write(folder() + "QMV_VazezeDurMore_" + r + ".gif", "GIF");
    for (const char* part : {"_H_S_", "_H_W_", "_H_R_", "_F_S_", "_F_W_", "_F_R_"})
      tp.dir.write(folder() + "QMV_VazezeDur" + part + r + ".bmp", "BMP");
  }
  static std::string folder() { return "QMV_VazezeDur/"; }

  // Builds the whole message with the full path in the temporary directory, so tests can compare
  // messages for equality.
  std::string missing(const std::string& relative) const {
    return "Picture '" + (tp.dir.path() / "QMV_VazezeDur" / relative).string() + "' can not be loaded !";
  }

  // Procedure names of every report made so far.
  Strings reportedProcedures() const { return tp.reports.procedures(); }
};

// --- configuration --------------------------------------------------------------------------------

TEST_F(StartUp, APanelWithNothingConfiguredStillComesUp) {
  UserControl_Initialize(control);

  const StatusView& v = view();
  EXPECT_EQ(v.OcxName, "QMV_VazezeDur");
  EXPECT_EQ(v.MachineNumber, 0);
  EXPECT_EQ(v.MachinePrefix, "");
  EXPECT_EQ(v.Topic, "");
  EXPECT_EQ(v.ArchivDir, "d:\\Archiv\\QMV");
  EXPECT_EQ(v.ArchivMaxAgeInDays, 150);
  EXPECT_EQ(v.TypeAppendix, "_");
  EXPECT_EQ(v.WithRejectCounter, kFalse);
  EXPECT_EQ(v.Modus, 1);
  EXPECT_EQ(v.Zoom, 60);
  EXPECT_EQ(v.Sort, kFalse);
  EXPECT_EQ(v.NumberOfTags, 0);
  EXPECT_EQ(v.SelectedShift, 1);
  EXPECT_EQ(v.HinterBde, kFalse);
  EXPECT_EQ(v.BackgroundColor, rgb(0, 128, 128));  // F scheme
  EXPECT_EQ(v.MtbfColor, rgb(255, 255, 255));
  // With no resolution to read, the design resolution of 1280 is taken, and the width is 1280 * 15
  // = 19200.
  EXPECT_EQ(process.screen.Resolution, 1280);
  EXPECT_EQ(ui().surface.width(), 19200);

  // Two writes and six reads of the HMI runtime fail, each reported by the start-up itself; the
  // geometry reports its own two reads.
  const Strings reports = reportedProcedures();
  // Stops the test here if there are fewer than ten reports, since begin() + 10 would then pass
  // the end.
  ASSERT_GE(reports.size(), 10u);
  EXPECT_EQ(
      Strings(reports.begin(), reports.begin() + 10),
      (Strings{"UserControl_Initialize", "UserControl_Initialize", "UserControl_Initialize",
               "UserControl_Initialize", "UserControl_Initialize", "UserControl_Initialize",
               "UserControl_Initialize", "UserControl_Initialize", "HoleAufloesung", "HoleAufloesung"}));
  // How many reports follow is left open; only their origin is fixed.
  for (std::size_t i = 10; i < reports.size(); ++i) EXPECT_EQ(reports[i], "UserControl_Initialize") << i;
  ASSERT_FALSE(tp.host.messages.empty());
  // The machine number stayed 0, hence section [M00].
  EXPECT_EQ(tp.host.messages[0], "File 'C:\\TovinQMV\\TQmv.ini' or Section [M00] or Entry 'Topic' not found");
}

TEST_F(StartUp, AConfiguredPanelReadsItsMachineFilesAndPresets) {
  configure(1280);
  writePictures(1280);
  UserControl_Initialize(control);

  const StatusView& v = view();
  EXPECT_EQ(v.MachineNumber, 12);
  EXPECT_EQ(v.MachinePrefix, "M12");
  EXPECT_EQ(v.Topic, "Line12");  // section M012
  EXPECT_EQ(v.DateFormat, 2);
  EXPECT_EQ(v.ArchiveDate, "2024-03-01");
  EXPECT_EQ(v.ArchivDir, "e:\\Archive");
  EXPECT_EQ(v.ArchivMaxAgeInDays, 150);
  EXPECT_EQ(v.TypeAppendix, "_");  // empty entry
  EXPECT_EQ(v.WithRejectCounter, kTrue);
  EXPECT_EQ(v.Modus, 3);
  EXPECT_EQ(v.Zoom, 200);
  EXPECT_EQ(v.Sort, kTrue);
  EXPECT_EQ(v.SelectedShift, 3);
  EXPECT_EQ(v.HinterBde, kTrue);
  EXPECT_EQ(v.CountColor, rgb(0, 0, 148));
  EXPECT_EQ(v.StripeColor, rgb(128, 128, 255));
  EXPECT_EQ(v.TimeColor, rgb(128, 0, 128));
  EXPECT_EQ(v.BackgroundColor, rgb(170, 170, 170));
  EXPECT_EQ(v.KeyHighlightColor, rgb(255, 255, 255));
  EXPECT_EQ(v.KeyShadowColor, rgb(128, 128, 128));
  EXPECT_EQ(v.KeyLightColor, rgb(220, 220, 220));
  EXPECT_EQ(v.MtbfColor, rgb(0, 0, 0));
  EXPECT_EQ(v.ScrollOffset, 0);

  // The start-up's two writes, read back from the runtime's side: the first was defined as an
  // empty text, the second as 0.
  EXPECT_EQ(tp.variables.ReadVariable("Ch-1.intern<.ocxname>"), Value::text("QMV_VazezeDur"));
  EXPECT_EQ(tp.variables.ReadVariable("Ch-1.param_client<.bildkennung>"), Value::i16(63));
  // The streamed part is evaluated only when the check fails, and then there is a first message to
  // show.
  EXPECT_TRUE(tp.host.messages.empty()) << tp.host.messages.front();
  EXPECT_EQ(reportedProcedures(), Strings{});
}

// One set of GENERAL entries with the two archive settings expected from it. The name becomes part
// of the test's name, so it may hold only letters and digits.
struct TQmvCase {
  const char* name;
  const char* general;  // the GENERAL section's entries
  const char* archivDir;
  std::int16_t maxAge;
};

class ArchiveSettings : public StartUp, public ::testing::WithParamInterface<TQmvCase> {};

TEST_P(ArchiveSettings, DefaultsReplaceMissingOrNegativeEntries) {
  configure(1280, GetParam().general);
  UserControl_Initialize(control);
  EXPECT_EQ(view().ArchivDir, GetParam().archivDir);
  EXPECT_EQ(view().ArchivMaxAgeInDays, GetParam().maxAge);
}

// Zero is a value of its own and is kept, while -5 is replaced by the default of 150 just like an
// absent entry. Each setting falls back separately: in the second case the directory is the
// default although the age was given.
const TQmvCase kArchive[] = {
    {"Absent", "", "d:\\Archiv\\QMV", 150},
    {"ZeroSwitchesTheArchiveOff", "ArchivMaxAgeInDays=0\n", "d:\\Archiv\\QMV", 0},
    {"NegativeAge", "ArchivMaxAgeInDays=-5\n", "d:\\Archiv\\QMV", 150},
    {"BothGiven", "ArchivDir=f:\\qmv\nArchivMaxAgeInDays=30\n", "f:\\qmv", 30},
};

INSTANTIATE_TEST_SUITE_P(UserControl_Initialize, ArchiveSettings, ::testing::ValuesIn(kArchive),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShiftCase {
  const char* name;
  Value stored;
  std::int16_t expected;
};

class SelectedShifts : public StartUp, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(SelectedShifts, OnlyKeysOneToEightAreKept) {
  configure(1280);
  // Replaces the shift 3 that configure() has set.
  tp.variables.define("Ch-1.intern<.angewaehlteschicht>", GetParam().stored);
  UserControl_Initialize(control);
  EXPECT_EQ(view().SelectedShift, GetParam().expected);
}

// 0 and 9 lie just outside the range and fall back to 1, while 8 is the last key kept. 2.5 becomes
// 2, not 3, because halves round to the even neighbour. A text that is no number also ends at 1.
const ShiftCase kShifts[] = {
    {"Zero", Value::dbl(0), 1},         {"Nine", Value::dbl(9), 1},          {"Archive", Value::dbl(8), 8},
    {"HalfToEven", Value::dbl(2.5), 2}, {"NotANumber", Value::text("x"), 1},
};

INSTANTIATE_TEST_SUITE_P(UserControl_Initialize, SelectedShifts, ::testing::ValuesIn(kShifts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, AFailedSchemeReadGivesTheFScheme) {
  configure(1280);
  // The variable exists but its text can't be read as a flag, which makes this a failed read and
  // not a missing variable. It costs one report, and the other settings are read as usual.
  tp.variables.define("Ch-1.param_client<.hinter_bde>", Value::text("unknown"));
  UserControl_Initialize(control);
  EXPECT_EQ(view().BackgroundColor, rgb(0, 128, 128));
  EXPECT_EQ(view().StripeColor, rgb(0, 192, 192));
  EXPECT_EQ(reportedProcedures(), Strings{"UserControl_Initialize"});
}

// --- layout ---------------------------------------------------------------------------------------

struct Box {
  // Left, top, width and height in the same order as in the braces of the expected values.
  float left, top, width, height;
};
Box box(const Element& e) { return {e.left(), e.top(), e.width(), e.height()}; }
// Exact comparison of floats works here because the expected positions are whole numbers small
// enough for a float to hold exactly.
bool operator==(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
// Lets a failed comparison print both boxes as numbers; without it the test library would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// At 1280 the scale is 1, so these numbers are the design itself. The other layout tests are
// easier to follow against them.
TEST_F(StartUp, AtDesignResolutionTheDesignGeometryStays) {
  configure(1280);
  writePictures(1280);
  UserControl_Initialize(control);

  EXPECT_EQ(ui().surface.height(), 15360);
  EXPECT_EQ(ui().surface.width(), 19200);
  EXPECT_EQ(box(ui().Fusszeile), (Box{0, 13740, 19200, 1620}));
  EXPECT_EQ(box(ui().Header), (Box{0, 0, 19200, 1560}));
  EXPECT_EQ(box(ui().DatumAnzeige), (Box{11250, 2505, 2625, 600}));
  // The shift keys run from right to left: key 1 is at 9735 and each next one 660 further left,
  // which is 645 for the key plus one pixel of 15. Key 8 is thus at 9735 - 7 * 660 = 5115.
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(box(ui().SchichtTaste(i)), (Box{9735.0f - 660.0f * static_cast<float>(i - 1), 2445, 645, 660}))
        << i;
  for (int k = 1; k <= kRows; ++k) {
    EXPECT_EQ(box(ui().MTaste(k)), (Box{270, rowTop(k) - 15, 435, 435})) << k;
    EXPECT_EQ(ui().Nummer(k).top(), rowTop(k)) << k;
    // 255 + 1185 + 13 * 15 = 1635: the designation starts 13 pixels after the end of the number
    // label. At 800 the gap is 8 pixels.
    EXPECT_EQ(ui().Bezeichnung(k).left(), 255 + 1185 + 13 * 15) << k;
    EXPECT_EQ(ui().MPBF(k).top(), rowTop(k)) << k;
  }
  EXPECT_EQ(box(ui().ScrollBar), (Box{18165, 4395, 810, 9105}));
  EXPECT_EQ(view().LineWidth, 2);
  EXPECT_EQ(ui().ScrollBar.lineWidth(), 2);
  // Key 2 follows key 1 by its width and one pixel: 210 + 660 + 15 = 885.
  EXPECT_EQ(box(ui().AuswahlTaste(2)), (Box{210 + 660 + 15, 3555, 660, 660}));
  EXPECT_EQ(box(ui().SortTaste(2)), (Box{4245 + 660 + 15, 3555, 660, 660}));
}

TEST_F(StartUp, AtTheSmallResolutionTheOwnPixelValuesApply) {
  configure(800);
  writePictures(800);
  UserControl_Initialize(control);

  EXPECT_EQ(ui().surface.height(), 9000);
  EXPECT_EQ(ui().surface.width(), 12000);
  EXPECT_EQ(view().LineWidth, 1);
  EXPECT_EQ(ui().ScrollBar.lineWidth(), 1);
  EXPECT_EQ(box(ui().SchichtTaste(1)), (Box{409 * 15, 94 * 15, 26 * 15, 27 * 15}));
  // One key width and one pixel to the left of key 1: 409 - 26 - 1 = 382 pixels, or 5730 units.
  EXPECT_EQ(box(ui().SchichtTaste(2)), (Box{(409 - 26 - 1) * 15, 94 * 15, 26 * 15, 27 * 15}));
  for (int k = 1; k <= kRows; ++k) {
    const Element& n = ui().Nummer(k);
    EXPECT_EQ(ui().Bezeichnung(k).left(), n.left() + n.width() + 8 * 15) << k;
  }
  EXPECT_EQ(ui().ScrollBar.left(), 11385);
  EXPECT_EQ(ui().ScrollBar.top(), ui().MTaste(1).top() - 15);
  // The bar starts 15 above the first mark key, so adding 30 to the span of the keys makes it end
  // 15 below key 19.
  EXPECT_EQ(ui().ScrollBar.height(),
            ui().MTaste(19).top() + ui().MTaste(19).height() - ui().MTaste(1).top() + 30);
  // Mark keys are stacked, each placed from the one above it with a gap of 45, which is three
  // pixels. A wrong height in one row therefore shifts the rows after it.
  EXPECT_EQ(ui().MTaste(2).top(), ui().MTaste(1).top() + ui().MTaste(1).height() + 45);
  EXPECT_EQ(ui().Scala(1).font().size(), 9);  // 15.75 pt scaled
}

// The comparisons are strict, so elements that merely share an edge don't overlap: one from 0 to
// 10 and one from 10 to 20 are apart. Both axes must overlap for the result to be true.
bool overlap(const Element& a, const Element& b) {
  return a.left() < b.left() + b.width() && b.left() < a.left() + a.width() &&
         a.top() < b.top() + b.height() && b.top() < a.top() + a.height();
}

// Checks each pair once, as j starts after i. The list holds plain pointers, so the elements must
// live as long as the call. A failure names both elements with their index and box.
void expectApart(const std::vector<const Element*>& elements) {
  for (std::size_t i = 0; i < elements.size(); ++i)
    for (std::size_t j = i + 1; j < elements.size(); ++j)
      EXPECT_FALSE(overlap(*elements[i], *elements[j]))
          << elements[i]->name() << "(" << elements[i]->index() << ") " << box(*elements[i]) << " over "
          << elements[j]->name() << "(" << elements[j]->index() << ") " << box(*elements[j]);
}

TEST_F(StartUp, AtTheMidResolutionNothingOverlapsOrLeavesThePanel) {
  configure(1024);
  // Replaces the presets written by configure(), so this must come after it. Zoom and Sort are
  // then no longer preset either.
  writeSystemFile("c:\\TovinPresets.ini", "[QMV_VazezeDur]\nModus=1\n");  // every column in use
  writePictures(1024);
  UserControl_Initialize(control);

  EXPECT_EQ(ui().surface.height(), 11520);
  EXPECT_EQ(ui().surface.width(), 15360);
  // The shift keys are scaled like their neighbours, one pixel apart.
  EXPECT_EQ(box(ui().SchichtTaste(1)), (Box{519 * 15, 122 * 15, 34 * 15, 33 * 15}));
  // The keys are 34 pixels wide with one between them, a step of 35: key 8 is at 519 - 245 = 274
  // pixels, or 4110 units.
  EXPECT_EQ(ui().SchichtTaste(8).left(), (519 - 7 * 35) * 15);

  ui().forEach([&](const Element& e) {
    // Elements that aren't placed or aren't shown take no space on the panel, so their geometry
    // doesn't matter.
    if (!e.placed() || !e.visible()) return;
    EXPECT_GE(e.left(), 0) << e.name() << e.index();
    EXPECT_GE(e.top(), 0) << e.name() << e.index();
    EXPECT_LE(e.left() + e.width(), 15360) << e.name() << e.index();
    EXPECT_LE(e.top() + e.height(), 11520) << e.name() << e.index();
  });

  std::vector<const Element*> header{&ui().Header, &ui().Ueberschrift, &ui().DatumAnzeige, &ui().ZeitAnzeige};
  for (const Element& k : ui().SchichtTaste) header.push_back(&k);
  expectApart(header);

  // The selection, zoom and sort keys share one row, so they are checked against each other as a
  // single list and not set by set.
  std::vector<const Element*> keyRow;
  for (const forms::AnySet* set : ElementSets{&ui().AuswahlTaste, &ui().ZoomTaste, &ui().SortTaste})
    for (const Element& k : *set) keyRow.push_back(&k);
  expectApart(keyRow);

  for (int k = 1; k <= kRows; ++k) {
    // The mark key lies on the number label by design (the label is transparent, its text right-aligned).
    expectApart({&ui().MTaste(k), &ui().Bezeichnung(k)});
    std::vector<const Element*> row{&ui().Nummer(k), &ui().Bezeichnung(k), &ui().ScrollBar};
    // A column counts only when its label is visible; hidden ones may lie under others.
    for (const forms::AnySet* set : ElementSets{&ui().Zahl, &ui().Zeit, &ui().MTBF, &ui().MPBF})
      if ((*set)(k).visible()) row.push_back(&(*set)(k));
    expectApart(row);
    // The last row has no successor, so index k + 1 would be out of range there.
    if (k < kRows) {
      EXPECT_FALSE(overlap(ui().MTaste(k), ui().MTaste(k + 1))) << k;
    }
  }
  // Closes the vertical check: the last mark key must end at or above the top of the footer.
  EXPECT_LE(ui().MTaste(kRows).top() + ui().MTaste(kRows).height(), ui().Fusszeile.top());
}

TEST_F(StartUp, KeysGetTheirColoursInOrderThenRefresh) {
  configure(1280);
  writePictures(1280);
  UserControl_Initialize(control);

  Strings order;
  // The journal holds the property writes in the order they were made. Position, size and font
  // writes are filtered out, where rfind at position 0 tests for the prefix "Font.", so that
  // colours and refreshes remain. Refresh must come last of the five, after all four colours are
  // set.
  for (const auto& w : ui().journal.writes())
    if (w.element == "SchichtTaste" && w.index == 1 && w.property != "Left" && w.property != "Top" &&
        w.property != "Width" && w.property != "Height" && w.property.rfind("Font.", 0) != 0)
      order.push_back(w.property);
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(Strings(order.begin(), order.begin() + 5),
            (Strings{"BaseColor", "LightColor", "HighlightColor", "ShadowColor", "Refresh"}));
  // All five sets get the same four colours. They belong to the scheme chosen by hinter_bde, which
  // configure() sets to true; with false or a failed read the base is rgb(0, 128, 128).
  for (const forms::ElementSet<forms::Key>* set :
       {&ui().MTaste, &ui().SchichtTaste, &ui().AuswahlTaste, &ui().ZoomTaste, &ui().SortTaste})
    for (const forms::Key& k : *set) {
      EXPECT_EQ(k.baseColor(), rgb(170, 170, 170)) << k.name() << k.index();
      EXPECT_EQ(k.lightColor(), rgb(220, 220, 220)) << k.name() << k.index();
      EXPECT_EQ(k.highlightColor(), rgb(255, 255, 255)) << k.name() << k.index();
      EXPECT_EQ(k.shadowColor(), rgb(128, 128, 128)) << k.name() << k.index();
      EXPECT_TRUE(k.refreshAsked()) << k.name() << k.index();
    }
  EXPECT_EQ(ui().surface.backColor(), rgb(170, 170, 170));
  EXPECT_EQ(ui().Ueberschrift.backColor(), rgb(170, 170, 170));
  EXPECT_EQ(ui().AuswurfVerdecken.backColor(), rgb(170, 170, 170));
  // Fill and border have the same colour, the scheme's stripe colour, so the stripes show no
  // outline.
  for (const forms::Shape& s : ui().HinterGrund) {
    EXPECT_EQ(s.fillColor(), rgb(128, 128, 255));
    EXPECT_EQ(s.borderColor(), rgb(128, 128, 255));
  }
}

TEST_F(StartUp, RowLabelsTakeTheHeadingsFontAndTheSchemesTextColour) {
  configure(1280);
  // The heading's font is changed before the start-up runs, since that is when the row labels take
  // it over. The values differ from label to label of a fresh form only through this change, so
  // finding them in the rows shows where they came from.
  forms::Font heading = ui().Ueberschrift.font();
  heading.setName("Tahoma");
  heading.setCharset(178);
  heading.setWeight(400);
  heading.setBold(false);
  UserControl_Initialize(control);
  for (int k = 1; k <= kRows; ++k) {
    const forms::Label& b = ui().Bezeichnung(k);
    EXPECT_EQ(b.font().name(), "Tahoma");
    EXPECT_EQ(b.font().charset(), 178);
    EXPECT_EQ(b.font().weight(), 400);
    EXPECT_FALSE(b.font().bold());
    EXPECT_EQ(b.foreColor(), rgb(0, 0, 0));
    EXPECT_EQ(ui().Nummer(k).foreColor(), rgb(0, 0, 0));
    EXPECT_EQ(b.alignment(), forms::Alignment::Left);
  }
}

TEST_F(StartUp, RightToLeftAlignsDesignationsRightAndMirrorsTheHeading) {
  configure(1280);
  // Overrides the false from configure(). The designations change sides, while the heading stays
  // centred and is mirrored instead.
  tp.variables.define("Ch-1.param_client<.arabisch>", Value::flag(true));
  UserControl_Initialize(control);
  for (int k = 1; k <= kRows; ++k) EXPECT_EQ(ui().Bezeichnung(k).alignment(), forms::Alignment::Right) << k;
  EXPECT_EQ(ui().Ueberschrift.alignment(), forms::Alignment::Centre);
  EXPECT_TRUE(ui().Ueberschrift.mirrored());
}

TEST_F(StartUp, AFailingArgumentSkipsOnlyThatElement) {
  configure(1024);
  // Key 5's height is needed to place key 6, so refusing it makes the placement of key 6 fail. Key
  // 6 keeps its design box, and key 7 is then placed from that box. Keys above key 5 aren't
  // affected.
  test::refuse(ui().MTaste(5), "Height");
  UserControl_Initialize(control);
  test::allow(ui().MTaste(5), "Height");
  EXPECT_EQ(box(ui().MTaste(6)), (Box{270, rowTop(6) - 15, 435, 435}));  // untouched design geometry
  EXPECT_EQ(ui().MTaste(7).top(), rowTop(6) - 15 + 435 + 45);            // continues from key 6
  // Key 4 is scaled as usual, three steps of 360 below key 1: 3300 + 1080 = 4380.
  EXPECT_EQ(ui().MTaste(4).top(), 3300 + 3 * 360);
}

// --- pictures -------------------------------------------------------------------------------------

TEST_F(StartUp, AMissingPictureFolderGivesOneMessagePerPicture) {
  configure(1024);
  UserControl_Initialize(control);

  // The whole list is compared, so the number and order of messages count too: seven keys, the
  // mark, one background and the archive key make ten.
  Strings expected;
  for (const char* suffix : kKeySuffixes)
    expected.push_back(missing(std::string("QMV_VazezeDur") + suffix + "1024.gif"));
  expected.push_back(missing("QMV_VazezeDur_Mark_1024.gif"));
  expected.push_back(missing("QMV_VazezeDur_H_R_1024.bmp"));  // the mode layout's background
  expected.push_back(missing("QMV_VazezeDurMore_1024.gif"));
  EXPECT_EQ(tp.host.messages, expected);

  // The control is up, its keys without pictures.
  EXPECT_EQ(ui().surface.width(), 15360);
  EXPECT_EQ(ui().AuswahlTaste(1).picture(), nullptr);
  EXPECT_EQ(view().MarkPicture, nullptr);
  // The archive is on, so the key's text is cleared even though its picture could not be loaded.
  // With the archive off it stays "8".
  EXPECT_EQ(ui().SchichtTaste(8).text(), "");
  EXPECT_TRUE(ui().SchichtTaste(8).refreshAsked());
  EXPECT_EQ(reportedProcedures(), Strings{});
}

TEST_F(StartUp, KeysGetTheComponentsPicturesForTheResolution) {
  configure(1024);
  writePictures(1024);
  UserControl_Initialize(control);

  // Gives only the file name, since the directory is a temporary one. The element must have a
  // picture, because the pointer is used without a test.
  const auto file = [&](const Element& e) {
    return std::filesystem::path(e.picture()->path).filename().string();
  };
  EXPECT_EQ(file(ui().AuswahlTaste(1)), "QMV_VazezeDur_Status_1024.gif");
  EXPECT_EQ(file(ui().AuswahlTaste(2)), "QMV_VazezeDur_Warning_1024.gif");
  EXPECT_EQ(file(ui().AuswahlTaste(3)), "QMV_VazezeDur_Reject_1024.gif");
  EXPECT_EQ(file(ui().ZoomTaste(1)), "QMV_VazezeDur_ZoomPl_1024.gif");
  EXPECT_EQ(file(ui().ZoomTaste(2)), "QMV_VazezeDur_ZoomMi_1024.gif");
  EXPECT_EQ(file(ui().SortTaste(1)), "QMV_VazezeDur_Sort1_1024.gif");
  EXPECT_EQ(file(ui().SortTaste(2)), "QMV_VazezeDur_Sort2_1024.gif");
  EXPECT_EQ(file(ui().SchichtTaste(8)), "QMV_VazezeDurMore_1024.gif");
  ASSERT_NE(view().MarkPicture, nullptr);
  // Compares pointers: the mark keys share the very picture held by the view, not equal copies of
  // it.
  for (const Element& k : ui().MTaste) EXPECT_EQ(k.picture(), view().MarkPicture);
  EXPECT_EQ(file(ui().MTaste(1)), "QMV_VazezeDur_Mark_1024.gif");
  // The mark picture is loaded once for all mark keys.
  int markLoads = 0;
  // The comparison counts as 1 for a path with the mark's name and as 0 for others.
  for (const auto& p : tp.host.loadedPictures) markLoads += p.find("_Mark_") != std::string::npos;
  EXPECT_EQ(markLoads, 1);
  EXPECT_TRUE(tp.host.messages.empty());
}

TEST_F(StartUp, WithoutArchiveTheArchiveKeyKeepsItsTextAndNoPictureIsLoaded) {
  // A maximum age of 0 turns the archive off. No pictures are written here, so an attempt to load
  // the archive key's picture would leave a message with "More_" in it, which the loop below rules
  // out.
  configure(1280, "ArchivMaxAgeInDays=0\n");
  UserControl_Initialize(control);
  EXPECT_EQ(ui().SchichtTaste(8).text(), "8");
  EXPECT_EQ(ui().SchichtTaste(8).picture(), nullptr);
  for (const auto& m : tp.host.messages) EXPECT_EQ(m.find("More_"), std::string::npos) << m;
}

}  // namespace
}  // namespace qmv
