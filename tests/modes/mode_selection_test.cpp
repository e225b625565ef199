#include "modes/mode_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/shift_selection.h"
#include "geometry/positioning.h"
#include "support/by_name.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using Strings = std::vector<std::string>;

struct ModeSelection : test::ControlFixture {
  ModeSelection() {
    view().MachinePrefix = "M1";
    view().OcxName = "QMV_VazezeDur";
    view().Topic = "Line1";
    view().SelectedShift = 1;
    tp.variables.define("parameter<.aufloesung>", Value::i16(1280));
    tp.variables.define("Ch-1.param_client<.arabisch>", Value::flag(false));
    HoleAufloesung(process, kDesignResolution);
    tp.variables.define("Ch-1.intern<.angewaehlteschicht>", Value::i16(1));
    tp.variables.define("tr1<.dateforarchive>", Value::text(""));
    tp.dir.write("QMV_VazezeDur/QMV_VazezeDur_F_R_1280.bmp", "BMP");
  }
  // The writes to the mode keys, as "key Property=value".
  Strings keyWrites() const {
    Strings out;
    for (const forms::Write& w : control.ui.journal.writes())
      if (w.element == "AuswahlTaste")
        out.push_back(std::to_string(w.index) + " " + w.property + "=" + toText(w.value));
    return out;
  }
  // Index of the first write of `property` to `element` in the journal, or -1.
  long firstWrite(const std::string& element, const std::string& property) const {
    const auto& writes = control.ui.journal.writes();
    for (std::size_t k = 0; k < writes.size(); ++k)
      if (writes[k].element == element && writes[k].property == property) return static_cast<long>(k);
    return -1;
  }
  std::string presets() const { return tp.dir.read("drive_c/TovinPresets.ini"); }
};

Strings latched(int key, const std::vector<int>& others) {
  Strings out{std::to_string(key) + " Pressed=True", std::to_string(key) + " Operable=False",
              std::to_string(key) + " Refresh=True"};
  for (int k : others)
    for (const char* w : {" Pressed=False", " Operable=True", " Refresh=True"})
      out.push_back(std::to_string(k) + w);
  return out;
}

// --- ModusAnzeigen --------------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  std::int16_t modus;
  std::vector<int> pressedBefore;  // keys that show latched before
  int unreadable;                  // a key whose Pressed cannot be read or written, 0 for none
  Strings writes;
  int reports;
};

class ModeKeys : public ModeSelection, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ModeKeys, FollowModus) {
  const KeyCase& k = GetParam();
  view().Modus = k.modus;
  for (int key : k.pressedBefore) ui().AuswahlTaste(key).setPressed(true);
  if (k.unreadable > 0) test::refuse(ui().AuswahlTaste(k.unreadable), "Pressed");
  ui().journal.clear();
  ModusAnzeigen(control);
  EXPECT_EQ(keyWrites(), k.writes);
  EXPECT_EQ(tp.reports.procedures(), Strings(static_cast<std::size_t>(k.reports), "ModusAnzeigen"));
}

INSTANTIATE_TEST_SUITE_P(
    States, ModeKeys,
    ::testing::ValuesIn(std::vector<KeyCase>{
        {"Status", 1, {}, 0, latched(1, {2, 3}), 0},
        {"WarningsReleasesInAscendingOrder", 2, {1}, 0, latched(2, {1, 3}), 0},
        {"Rejects", 3, {1, 2}, 0, latched(3, {1, 2}), 0},
        {"AlreadyLatchedLooksAtNoOtherKey", 2, {2, 3}, 0, {}, 0},
        // The read fails, so the key counts as not latched; its own Pressed cannot be written either.
        {"UnreadableKeySetsAllThree",
         3,
         {3},
         3,
         {"3 Operable=False", "3 Refresh=True", "1 Pressed=False", "1 Operable=True", "1 Refresh=True",
          "2 Pressed=False", "2 Operable=True", "2 Refresh=True"},
         2},
        {"NoMode", 4, {}, 0, {}, 0},
    }),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// --- AuswahlTaste_Click ---------------------------------------------------------------------------

TEST_F(ModeSelection, SwitchingFromStatusToRejects) {
  tp.dir.write("Parameter/Program.ini", "[Project]\nNumberOfRejects=64\n");
  tp.dir.write("drive_c/TovinPresets.ini",
               "[QMV_VazezeDur]\r\nModus=1\r\n[M1_QMV_Rejects]\r\nZoom=200\r\nNumberOfTags=1\r\nTag0=7\r\n"
               "Sort=true\r\n");
  view().Modus = 1;
  view().WithRejectCounter = kTrue;
  view().Zoom = 90;
  view().Sort = kTrue;
  view().NumberOfTags = 2;
  view().Tag(0) = 17;
  view().Tag(1) = 9;
  view().DataInvalid = kTrue;
  ui().AuswahlTaste(1).setPressed(true);
  // The data are reconnected last: the layout is done when the emptied table is drawn.
  long journalAtReconnect = -1;
  tp.host.onPendingEvents = [&] { journalAtReconnect = static_cast<long>(ui().journal.writes().size()); };
  ui().journal.clear();

  AuswahlTaste_Click(control, 3);

  // The mode left is saved with the new start mode; the new mode's presets are read.
  EXPECT_EQ(
      presets(),
      "[QMV_VazezeDur]\r\nModus=3\r\n[M1_QMV_Rejects]\r\nZoom=200\r\nNumberOfTags=1\r\nTag0=7\r\n"
      "Sort=true\r\n[M1_QMV_Status]\r\nZoom=90\r\nNumberOfTags=2\r\nTag0=17\r\nTag1=9\r\nSort=true\r\n");
  EXPECT_EQ(view().Modus, 3);
  EXPECT_EQ(view().Zoom, 200);
  EXPECT_EQ(view().NumberOfTags, 1);
  EXPECT_EQ(view().Tag(0), 7);
  EXPECT_EQ(view().Sort, kTrue);

  // FehlerAnzeigen empties the table first, then the layout of the new mode with its keys.
  const long emptied = firstWrite("HinterGrund", "Visible");
  const long keys = firstWrite("AuswahlTaste", "Pressed");
  const long heading = firstWrite("Ueberschrift", "TextKey");
  EXPECT_EQ(emptied, 0);
  EXPECT_LT(emptied, keys);
  EXPECT_LT(keys, heading);
  EXPECT_GT(journalAtReconnect, heading);
  EXPECT_EQ(ui().Ueberschrift.textKey(), "@QMV_Reject.0");
  EXPECT_EQ(view().NumberOfRejects, 64);
  EXPECT_EQ(keyWrites(), latched(3, {1, 2}));

  ASSERT_EQ(tp.data.logs.size(), 2u);
  EXPECT_EQ(tp.data.logs[1]->calls, Strings{"Open Line1_1d!M41-O104"});
  EXPECT_EQ(tp.reports.procedures(), Strings{});
  EXPECT_EQ(tp.host.messages, Strings{});
}

TEST_F(ModeSelection, TheActiveModesKeyDoesNothing) {
  view().Modus = 2;
  view().Zoom = 30;
  ui().journal.clear();
  AuswahlTaste_Click(control, 2);
  EXPECT_TRUE(ui().journal.writes().empty());
  EXPECT_FALSE(std::filesystem::exists(tp.dir.path() / "drive_c/TovinPresets.ini"));
  EXPECT_EQ(view().Modus, 2);
  EXPECT_EQ(view().Zoom, 30);
  EXPECT_EQ(tp.data.created, 0);
  EXPECT_TRUE(tp.reports.calls.empty());
}

// A mode key pressed while the archive dialog is open cancels the request: the new mode opens the
// shift shown, never the live shift 8 the archive key latched.
TEST_F(ModeSelection, AModeKeyWhileTheArchiveDialogIsOpenOpensTheShiftShown) {
  view().Modus = 1;
  view().ArchivMaxAgeInDays = 150;
  view().NumberOfWarnings = 160;
  SchichtTaste_Click(control, 4);
  SchichtTaste_Click(control, 8);
  ASSERT_TRUE(ui().QMVShiftSelect.active());
  const std::size_t before = tp.data.logs.size();

  AuswahlTaste_Click(control, 2);

  EXPECT_FALSE(ui().QMVShiftSelect.active());
  EXPECT_FALSE(ui().QMVShiftSelect.visible());
  EXPECT_EQ(view().SelectedShift, 4);
  EXPECT_TRUE(ui().SchichtTaste(4).pressed());
  EXPECT_FALSE(ui().SchichtTaste(8).pressed());
  ASSERT_EQ(tp.data.logs.size(), before + 2);
  EXPECT_EQ(tp.data.logs.back()->calls, Strings{"Open Line1_4d!H41-J200"});
}

}  // namespace
}  // namespace qmv
