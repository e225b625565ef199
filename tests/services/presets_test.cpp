/*
 * Checks how IniSchreiben puts a control's mode, zoom, marks and sort into an ini file and how
 * IniLesen brings them back. The tests set up the file's text or the view, call one or both
 * procedures, and compare the view, the file's exact text and the recorded reports. The mode lies
 * in one section shared by the machines, while the presets lie in a section picked by machine
 * prefix and mode, so the result depends on the view's MachinePrefix and Modus at the moment of
 * the call.
 */
#include "services/presets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_platform.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

// The presets file "c:\TovinPresets.ini" lies in the project's folder for drive C.
struct PresetsTest : test::ControlFixture {
  // Makes the folder but no file, so a test that stores nothing starts without one. The prefix M1
  // makes the procedures use the [M1_...] sections.
  PresetsTest() {
    fs::create_directories(tp.dir.path() / "drive_c");
    view().MachinePrefix = "M1";
  }
  void store(const std::string& text) { tp.dir.write("drive_c/TovinPresets.ini", text); }
  std::string stored() const { return tp.dir.read("drive_c/TovinPresets.ini"); }
  bool exists() const { return fs::exists(tp.dir.path() / "drive_c/TovinPresets.ini"); }
  // Sets the count and only the first places; later places keep what they held. After mark({17,
  // 9}), mark({5}) leaves 9 in place 1, beyond the count of 1.
  void mark(std::vector<std::int16_t> faults) {
    view().NumberOfTags = static_cast<std::int16_t>(faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) view().Tag(static_cast<long long>(i)) = faults[i];
  }
  std::vector<std::string> reports() const { return tp.reports.procedures(); }
};

TEST_F(PresetsTest, WithoutAFileEveryModeStartsFromItsDefaults) {
  for (std::int16_t mode : {1, 2, 3}) {
    view().Modus = mode;
    // The view is filled with other values first, so the expected ones can only come from the
    // read.
    view().Zoom = 999;
    view().Sort = kTrue;
    // With the reject counter on, a cleared sort in mode 3 must come from the default and not from
    // the rule that ignores the sort without that counter.
    view().WithRejectCounter = kTrue;
    mark({4});
    IniLesen(control.process, control.view, kFalse);
    EXPECT_EQ(view().Modus, mode);
    EXPECT_EQ(view().Zoom, mode == 3 ? 50 : 60) << mode;
    EXPECT_EQ(view().NumberOfTags, 0);
    EXPECT_EQ(view().Sort, kFalse);
  }
  // With the read mode on and no stored mode, the view falls back to mode 1 instead of keeping 2.
  view().Modus = 2;
  IniLesen(control.process, control.view, kTrue);
  EXPECT_EQ(view().Modus, 1);
  // Reading leaves no file behind, and a missing file is neither shown nor reported.
  EXPECT_FALSE(exists());
  EXPECT_TRUE(tp.host.messages.empty());
  EXPECT_TRUE(reports().empty());
}

// One file text with the view's state before the read, followed by the mode, zoom, marks and sort
// expected after it.
struct ReadCase {
  const char* name;
  std::string file;
  // kTrue takes the mode from the file, kFalse keeps modeBefore; the resulting mode decides which
  // section is read.
  Flag readMode;
  std::int16_t modeBefore;
  Flag withRejectCounter;
  std::int16_t modus, zoom;
  std::vector<std::int16_t> tags;
  Flag sort;
};

class PresetsReadTest : public PresetsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PresetsReadTest, AppliesTheStoredPresetsWithTheirCorrections) {
  const ReadCase& c = GetParam();
  store(c.file);
  view().Modus = c.modeBefore;
  view().WithRejectCounter = c.withRejectCounter;
  IniLesen(control.process, control.view, c.readMode);
  EXPECT_EQ(view().Modus, c.modus);
  EXPECT_EQ(view().Zoom, c.zoom);
  ASSERT_EQ(view().NumberOfTags, static_cast<std::int16_t>(c.tags.size()));
  for (std::size_t i = 0; i < c.tags.size(); ++i) EXPECT_EQ(view().Tag(static_cast<long long>(i)), c.tags[i]);
  // Looks past the expected marks as far as place 3, so a case that clears all marks also proves
  // that tags read before the bad one, such as Tag0=4, are gone.
  for (int i = static_cast<int>(c.tags.size()); i < 4; ++i) EXPECT_EQ(view().Tag(i), 0) << "place " << i;
  EXPECT_EQ(view().Sort, c.sort);
  // Corrections reach the view only; the file keeps its uncorrected values.
  EXPECT_EQ(stored(), c.file);
  EXPECT_TRUE(reports().empty());
}

// Tag2 lies beyond the count of 2, so a read gives the marks 17 and 9 and leaves place 2 at 0.
const std::string kStatus =
    "[M1_QMV_Status]\r\nZoom=120\r\nNumberOfTags=2\r\nTag0=17\r\nTag1=9\r\nTag2=5\r\nSort=true\r\n";

// Covers the corrections one by one: a stored mode 7 becomes 1, zoom 77 is kept, and one negative
// or missing tag below the count drops all marks. An absent zoom gives the mode's default, 60 in
// mode 1 and 50 in mode 3. The case names become part of the test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PresetsReadTest,
    ::testing::Values(
        ReadCase{"StoredMode",
                 "[qmv_vazezedur]\r\nmodus=2\r\n[M1_QMV_Warnings]\r\nZoom=30\r\nsort=TRUE\r\n",
                 kTrue,
                 1,
                 kFalse,
                 2,
                 30,
                 {},
                 kTrue},
        ReadCase{"StoredModeSevenIsOne",
                 "[QMV_VazezeDur]\r\nModus=7\r\n" + kStatus,
                 kTrue,
                 2,
                 kFalse,
                 1,
                 120,
                 {17, 9},
                 kTrue},
        ReadCase{"ReadModeOffKeepsTheMode",
                 "[QMV_VazezeDur]\r\nModus=1\r\n[M1_QMV_Rejects]\r\nZoom=10\r\n",
                 kFalse,
                 3,
                 kFalse,
                 3,
                 10,
                 {},
                 kFalse},
        ReadCase{
            "ZoomOffTheLadderStays", "[M1_QMV_Status]\r\nZoom=77\r\n", kFalse, 1, kFalse, 1, 77, {}, kFalse},
        ReadCase{"NegativeTagClearsAllMarks",
                 "[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=3\r\nTag0=4\r\nTag1=-3\r\nTag2=8\r\n",
                 kFalse,
                 1,
                 kFalse,
                 1,
                 60,
                 {},
                 kFalse},
        ReadCase{"MissingTagClearsAllMarks",
                 "[M1_QMV_Status]\r\nNumberOfTags=2\r\nTag0=4\r\n",
                 kFalse,
                 1,
                 kFalse,
                 1,
                 60,
                 {},
                 kFalse},
        ReadCase{"RejectsSortNeedsTheRejectCounter",
                 "[M1_QMV_Rejects]\r\nSort=true\r\n",
                 kFalse,
                 3,
                 kFalse,
                 3,
                 50,
                 {},
                 kFalse},
        ReadCase{"RejectsSortWithTheRejectCounter",
                 "[M1_QMV_Rejects]\r\nSort=true\r\n",
                 kFalse,
                 3,
                 kTrue,
                 3,
                 50,
                 {},
                 kTrue},
        ReadCase{"OtherMachineIsNotRead",
                 "[M2_QMV_Status]\r\nZoom=30\r\nNumberOfTags=1\r\nTag0=3\r\n",
                 kFalse,
                 1,
                 kFalse,
                 1,
                 60,
                 {},
                 kFalse}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetsTest, WritesTheModeAndThePresetsOfTheCurrentMode) {
  view().Modus = 1;
  view().Zoom = 60;
  view().Sort = kTrue;
  mark({17, 9});
  IniSchreiben(control.process, control.view, 1);
  EXPECT_EQ(stored(),
            "[QMV_VazezeDur]\r\nModus=1\r\n"
            "[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=2\r\nTag0=17\r\nTag1=9\r\nSort=true\r\n");

  // A rewrite keeps the file's order; tags beyond the count stay without effect. (A control that
  // has not read the file yet stores its view whole.)
  view().Presets = {};
  store("[M1_QMV_Status]\r\nZoom=100\r\nNumberOfTags=3\r\nTag0=1\r\nTag1=2\r\nTag2=3\r\nSort=true\r\n");
  view().Sort = kFalse;
  // Mode 0 in the view is corrected to 1 by the save, which therefore goes to the Status section;
  // the mode stored is the third argument, 0.
  view().Modus = 0;
  mark({5});
  IniSchreiben(control.process, control.view, 0);
  EXPECT_EQ(view().Modus, 1);
  // Existing keys are overwritten in place and the absent mode section is appended. Tag1 and Tag2
  // keep the file's old values because only tags below the count of 1 are written.
  EXPECT_EQ(stored(),
            "[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=1\r\nTag0=5\r\nTag1=2\r\nTag2=3\r\nSort=false\r\n"
            "[QMV_VazezeDur]\r\nModus=0\r\n");
  IniLesen(control.process, control.view, kFalse);
  EXPECT_EQ(view().NumberOfTags, 1);
  EXPECT_TRUE(reports().empty());
}

// Saving writes the sort of mode 3 as the view holds it; the condition on the reject counter
// applies when reading, as the two RejectsSort cases above show.
TEST_F(PresetsTest, RejectsSortIsStoredAlsoWithoutTheRejectCounter) {
  view().Modus = 3;
  view().Zoom = 50;
  view().Sort = kTrue;
  IniSchreiben(control.process, control.view, 3);
  EXPECT_EQ(stored(),
            "[QMV_VazezeDur]\r\nModus=3\r\n[M1_QMV_Rejects]\r\nZoom=50\r\nNumberOfTags=0\r\nSort=true\r\n");
}

TEST_F(PresetsTest, TwoMachinesKeepSeparateSections) {
  // Both controls share one process and one file, so the second save must add its section without
  // disturbing the first one's.
  Control second(process);
  second.view.MachinePrefix = "M2";
  for (Control* c : {&control, &second}) c->view.Modus = 1;
  control.view.Zoom = 60;
  mark({17});
  second.view.Zoom = 240;
  IniSchreiben(control.process, control.view, 1);
  IniSchreiben(second.process, second.view, 1);
  EXPECT_EQ(stored(),
            "[QMV_VazezeDur]\r\nModus=1\r\n"
            "[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=1\r\nTag0=17\r\nSort=false\r\n"
            "[M2_QMV_Status]\r\nZoom=240\r\nNumberOfTags=0\r\nSort=false\r\n");
  // Clears both zooms so that 60 and 240 can only come back from each machine's own section.
  control.view.Zoom = second.view.Zoom = 0;
  IniLesen(control.process, control.view, kTrue);
  IniLesen(second.process, second.view, kTrue);
  EXPECT_EQ(control.view.Zoom, 60);
  EXPECT_EQ(control.view.NumberOfTags, 1);
  EXPECT_EQ(second.view.Zoom, 240);
  EXPECT_EQ(second.view.NumberOfTags, 0);
}

TEST_F(PresetsTest, ModeChangeSavesTheOldModeThenReadsTheNewOne) {
  store(
      "[QMV_VazezeDur]\r\nModus=1\r\n[M1_QMV_Warnings]\r\nZoom=30\r\nNumberOfTags=1\r\nTag0=4\r\nSort="
      "true\r\n");
  view().Modus = 1;
  view().Zoom = 120;
  mark({11, 12});
  // The save must run while the view is still in mode 1: the argument 2 becomes the stored mode,
  // but the presets go to the section of the view's mode. Setting Modus first would write zoom 120
  // and the marks over the Warnings presets that the read below needs.
  IniSchreiben(control.process, control.view, 2);
  view().Modus = 2;
  IniLesen(control.process, control.view, kFalse);
  EXPECT_EQ(stored(),
            "[QMV_VazezeDur]\r\nModus=2\r\n"
            "[M1_QMV_Warnings]\r\nZoom=30\r\nNumberOfTags=1\r\nTag0=4\r\nSort=true\r\n"
            "[M1_QMV_Status]\r\nZoom=120\r\nNumberOfTags=2\r\nTag0=11\r\nTag1=12\r\nSort=false\r\n");
  EXPECT_EQ(view().Zoom, 30);
  EXPECT_EQ(view().NumberOfTags, 1);
  EXPECT_EQ(view().Tag(0), 4);
  EXPECT_EQ(view().Sort, kTrue);
}

std::string tagLines(int n, int value) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "Tag" + std::to_string(i) + "=" + std::to_string(value) + "\r\n";
  return t;
}

// The 1001 tags fill places 0 to 1000, so no missing tag clears the marks early; it is the count
// of 1500 that leads past the last place.
TEST_F(PresetsTest, MoreTagsThanPlacesAreReportedTwiceAndClearTheMarks) {
  store("[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=1500\r\n" + tagLines(1001, 5));
  view().Modus = 1;
  IniLesen(control.process, control.view, kFalse);
  EXPECT_EQ(reports(), (std::vector<std::string>{"IniLesen", "IniLesen"}));
  for (const auto& call : tp.reports.calls) EXPECT_EQ(call.number, err::kSubscript);
  EXPECT_EQ(view().NumberOfTags, 0);
  EXPECT_EQ(view().Tag(0), 0);
  EXPECT_EQ(view().Tag(1000), 0);
  EXPECT_EQ(view().Zoom, 60);
}

TEST_F(PresetsTest, AllPlacesInUseAreWrittenAndReadBack) {
  view().Modus = 1;
  view().NumberOfTags = 1001;
  // Each value is its place plus one, so a shift by one place would show: the last line must be
  // Tag1000=1001.
  for (int i = 0; i <= 1000; ++i) view().Tag(i) = static_cast<std::int16_t>(i + 1);
  IniSchreiben(control.process, control.view, 1);
  const std::string text = stored();
  EXPECT_NE(text.find("\r\nTag1000=1001\r\nSort=false\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Tag1001"), std::string::npos);

  view().Tag.fill(0);
  view().NumberOfTags = 0;
  IniLesen(control.process, control.view, kFalse);
  EXPECT_EQ(view().NumberOfTags, 1001);
  EXPECT_EQ(view().Tag(1000), 1001);
  EXPECT_TRUE(reports().empty());
}

TEST_F(PresetsTest, FileTheStoreCannotHoldIsReportedUsedAsFarAsReadAndNeverWritten) {
  std::string text = "[QMV_VazezeDur]\r\nModus=2\r\n[M1_QMV_Warnings]\r\nZoom=30\r\nSort=true\r\n";
  // The presets stand ahead of the 1000 filler sections, so they have been read by the time the
  // store is full.
  for (int i = 0; i < 1000; ++i) text += "[Other" + std::to_string(i) + "]\r\n";
  store(text);
  IniLesen(control.process, control.view, kTrue);
  EXPECT_EQ(reports(), std::vector<std::string>{"IniLesen"});
  EXPECT_EQ(view().Modus, 2);
  EXPECT_EQ(view().Zoom, 30);
  EXPECT_EQ(view().Sort, kTrue);

  view().Zoom = 240;
  // The store holds only part of this file, so writing it back would lose the sections that did
  // not fit. The save is reported instead and the text stays as it was.
  IniSchreiben(control.process, control.view, 2);
  EXPECT_EQ(reports(), (std::vector<std::string>{"IniLesen", "IniSchreiben"}));
  EXPECT_EQ(stored(), text);
}

}  // namespace
}  // namespace qmv
