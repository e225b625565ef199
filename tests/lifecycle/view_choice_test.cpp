/*
 * Starts a control from prepared variables and ini files, then drives it through chooseView,
 * showControl and terminateControl and checks which mode, presets, shift and data item come out.
 * The files must exist before initializeControl runs, because start-up takes the mode and its
 * presets from them. Each test ends by comparing the preset file with the text written at the
 * start, so a stray save of the chosen view would show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lifecycle/lifecycle.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

// The two sections differ in every value, so Zoom 90 or 30 alone tells which one was read.
const char* const kPresets =
    "[QMV_VazezeDur]\nModus=1\n"
    "[M1_QMV_Status]\nZoom=90\nNumberOfTags=0\nSort=false\n"
    "[M1_QMV_Warnings]\nZoom=30\nNumberOfTags=1\nTag0=7\nSort=true\n";

// A reader's choice of mode and shift changes what the control shows, never the operator's presets.
struct ViewChoiceTest : test::ControlFixture {
  ViewChoiceTest() {
    tp.variables.define("Ch-1.intern<.aktuelle_maschine>", Value::i16(1));
    tp.variables.define("parameter<.maschinenbez_1>", Value::text("M1"));
    tp.variables.define("Ch-1.intern<.angewaehlteschicht>", Value::i16(1));
    tp.variables.define("tr1<.dateforarchive>", Value::text(""));
    writeSystemFile("C:\\TovinQMV\\TQmv.ini", "[GENERAL]\nArchivMaxAgeInDays=150\n[M01]\nTopic=QMV_M1\n");
    writeSystemFile("c:\\TovinPresets.ini", kPresets);
    tp.dir.write("Parameter/Program.ini", "[Project]\nNumberOfAlarms=256\nNumberOfWarnings=160\n");
    initializeControl(control);
  }
  void writeSystemFile(const std::string& systemName, const std::string& text) {
    // Maps the Windows path to the fixture's own file; binary mode keeps the line ends, so the
    // text can later be compared exactly.
    const std::filesystem::path p = tp.files.map(systemName);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string presets() const {
    std::ifstream in(tp.files.map("c:\\TovinPresets.ini"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The item the statistics object was opened with last.
  std::string statisticsItem() const {
    // Later opens overwrite earlier ones. Items containing "!B7" are skipped, and the result stays
    // empty if nothing else was opened.
    std::string item;
    for (const auto& log : tp.data.logs)
      for (const std::string& call : log->calls)
        if (call.rfind("Open ", 0) == 0 && call.find("!B7") == std::string::npos) item = call.substr(5);
    return item;
  }
};

TEST_F(ViewChoiceTest, AnotherModeAndShiftAreShownWithTheirPresetsReadNotWritten) {
  ASSERT_EQ(view().Modus, 1);
  ASSERT_EQ(view().Zoom, 90);
  chooseView(control, ViewChoice{2, 3, ""});
  EXPECT_EQ(view().Modus, 2);
  EXPECT_EQ(view().Zoom, 30);
  EXPECT_EQ(view().Sort, kTrue);
  ASSERT_EQ(view().NumberOfTags, 1);
  EXPECT_EQ(view().Tag(0), 7);
  EXPECT_TRUE(ui().AuswahlTaste(2).pressed());
  showControl(control);
  EXPECT_EQ(statisticsItem(), "QMV_M1_3d!H41-J200");
  EXPECT_TRUE(ui().SchichtTaste(3).pressed());
  terminateControl(control);
  EXPECT_EQ(presets(), kPresets);
}

TEST_F(ViewChoiceTest, AnArchivedShiftOpensItsSheet) {
  // The digits reappear in the sheet name with the date turned round: 24 12 22 and 01 become
  // 221224_01. Mode 0 keeps the preset mode 1.
  chooseView(control, ViewChoice{0, 0, "24122201"});
  showControl(control);
  EXPECT_EQ(view().Modus, 1);
  EXPECT_EQ(view().SelectedShift, 8);
  EXPECT_EQ(statisticsItem(), "QMV_M1_F(dM1_221224_01)!B41-D296,B15,F38");
  EXPECT_EQ(presets(), kPresets);
}

TEST_F(ViewChoiceTest, NoChoiceKeepsTheOperatorsView) {
  // With nothing chosen, mode 1 comes from the presets and shift 1 from the variable set in the
  // fixture.
  chooseView(control, ViewChoice{});
  showControl(control);
  EXPECT_EQ(statisticsItem(), "QMV_M1_1d!B41-D296,B15,F38");
  EXPECT_EQ(presets(), kPresets);
}

}  // namespace
}  // namespace qmv
