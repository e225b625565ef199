/*
 * Checks what ScalaAnzeigen does to the controls around the table: scale captions, zoom keys, sort
 * keys and the scroll bar. Each test puts the view and the elements into a starting state, calls
 * the procedure and compares the elements or the journal of writes. Much of it is about writes
 * that must not happen, so starting states are set without a journal entry or the journal is
 * cleared first. The last test makes one key refuse a write and expects the later steps to run all
 * the same.
 */
#include "table/scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/by_name.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using forms::Write;

class Scale : public test::ControlFixture {
 protected:
  // Names of the properties written to one element, in order.
  std::vector<std::string> written(const std::string& element, int index) const {
    // Each item joins property and value, as in "Range=40", so one comparison covers which
    // properties were written, their values and their order. Elements that are not in an array are
    // asked for with index 0.
    std::vector<std::string> out;
    for (const Write& w : control.ui.journal.writes())
      if (w.element == element && w.index == index) out.push_back(w.property + "=" + toText(w.value));
    return out;
  }
  // The key's states as designed: neither journalled nor counted as a change.
  void setKey(forms::Key& key, bool enabled, bool pressed) {
    // The guard works for the rest of this scope, so both setters below must stay inside it.
    const forms::Journal::Designing designing(control.ui.journal);
    key.setEnabled(enabled);
    key.setPressed(pressed);
  }
};

// --- captions -------------------------------------------------------------------------------------

struct CaptionCase {
  std::int16_t modus;
  std::int16_t zoom;
  const char* middle;  // Scala(2)
  const char* third;   // Scala(3); nullptr: not written
};

// Each case runs on a fresh fixture, so a caption that is not written keeps its designed text.
class Captions : public Scale, public ::testing::WithParamInterface<CaptionCase> {};

// Modes 1 and 2 divide the scale into thirds, so zoom 60 reads 0, 20, 40, 60. Mode 3 has just a
// middle value, so zoom 10 reads 0, 5, 10 and the third caption is left alone.
TEST_P(Captions, FollowTheZoomStep) {
  const CaptionCase& k = GetParam();
  view().Modus = k.modus;
  view().Zoom = k.zoom;
  ScalaAnzeigen(control);
  EXPECT_EQ(ui().Scala(1).caption(), "0");
  EXPECT_EQ(ui().Scala(2).caption(), k.middle);
  if (k.third != nullptr) {
    EXPECT_EQ(ui().Scala(3).caption(), k.third);
  } else {
    // The journal is asked, not the caption, because the element still holds a text that says
    // nothing about a write.
    EXPECT_TRUE(ui().journal.of("Scala", "Caption", 3).empty());
  }
  EXPECT_EQ(ui().Scala(4).caption(), std::to_string(k.zoom));
  // The "0" is already there by design and must not be written again.
  EXPECT_TRUE(ui().journal.of("Scala", "Caption", 1).empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

// The 100 in mode 1 shows that thirds are cut, not rounded: 66.67 becomes "66".
INSTANTIATE_TEST_SUITE_P(
    Ladders, Captions,
    ::testing::ValuesIn(std::vector<CaptionCase>{
        {1, 3, "1", "2"},          {1, 6, "2", "4"},           {2, 15, "5", "10"},
        {1, 30, "10", "20"},       {2, 60, "20", "40"},        {1, 90, "30", "60"},
        {1, 180, "60", "120"},     {2, 360, "120", "240"},     {1, 750, "250", "500"},
        {1, 1500, "500", "1000"},  {2, 3000, "1000", "2000"},  {1, 6000, "2000", "4000"},
        {1, 100, "33", "66"},  // not on the ladder: whole thirds
        {3, 10, "5", nullptr},     {3, 20, "10", nullptr},     {3, 50, "25", nullptr},
        {3, 100, "50", nullptr},   {3, 200, "100", nullptr},   {3, 500, "250", nullptr},
        {3, 1000, "500", nullptr}, {3, 2000, "1000", nullptr}, {3, 5000, "2500", nullptr},
    }),
    [](const ::testing::TestParamInfo<CaptionCase>& info) {
      // Mode and zoom together tell the cases apart; two cases with the same pair would clash, as
      // test names must be unique.
      return "Mode" + std::to_string(info.param.modus) + "Zoom" + std::to_string(info.param.zoom);
    });

// Captions are compared by the number they read as, not by their text: "20 min" and "40.0" already
// stand for 20 and 40 and stay, while "59" is replaced by "60".
TEST_F(Scale, ACaptionReadingTheValueIsNotRewritten) {
  view().Modus = 1;
  view().Zoom = 60;
  ui().Scala(2).setCaption("20 min");
  ui().Scala(3).setCaption("40.0");
  ui().Scala(4).setCaption("59");
  // Drops the writes made by the three setCaption calls, which would otherwise be counted below.
  ui().journal.clear();
  ScalaAnzeigen(control);
  EXPECT_TRUE(ui().journal.of("Scala", "Caption", 2).empty());
  EXPECT_TRUE(ui().journal.of("Scala", "Caption", 3).empty());
  EXPECT_EQ(ui().journal.of("Scala", "Caption", 4).size(), 1u);
  EXPECT_EQ(ui().Scala(4).caption(), "60");
}

// --- zoom keys ------------------------------------------------------------------------------------

struct ZoomKeyCase {
  const char* name;
  std::int16_t modus;
  std::int16_t zoom;
  bool smaller, larger;  // ZoomTaste 1 and 2 enabled
};

class ZoomKeys : public Scale, public ::testing::WithParamInterface<ZoomKeyCase> {};

// Key 1 leads to smaller steps and key 2 to larger ones, so each is disabled at its own end of the
// mode's ladder.
TEST_P(ZoomKeys, AreEnabledInsideTheLadderAndRefreshedOnlyOnAChange) {
  const ZoomKeyCase& k = GetParam();
  view().Modus = k.modus;
  view().Zoom = k.zoom;
  // Both keys start in the opposite of the wanted state, so each case needs a write to both,
  // followed by its Refresh.
  setKey(ui().ZoomTaste(1), !k.smaller, false);
  setKey(ui().ZoomTaste(2), !k.larger, false);
  ScalaAnzeigen(control);
  EXPECT_EQ(written("ZoomTaste", 1),
            (std::vector<std::string>{k.smaller ? "Enabled=True" : "Enabled=False", "Refresh=True"}));
  EXPECT_EQ(written("ZoomTaste", 2),
            (std::vector<std::string>{k.larger ? "Enabled=True" : "Enabled=False", "Refresh=True"}));

  // Already in the wanted state: nothing is written, no Refresh.
  ui().journal.clear();
  ScalaAnzeigen(control);
  EXPECT_TRUE(written("ZoomTaste", 1).empty());
  EXPECT_TRUE(written("ZoomTaste", 2).empty());
}

// The ladders differ by mode: 3 to 6000 for modes 1 and 2, 10 to 5000 for mode 3. A zoom between
// the steps, such as 100 in mode 1, leaves both keys enabled, and a mode without a ladder disables
// both.
INSTANTIATE_TEST_SUITE_P(States, ZoomKeys,
                         ::testing::ValuesIn(std::vector<ZoomKeyCase>{
                             {"AlarmsFirstStep", 1, 3, false, true},
                             {"WarningsLastStep", 2, 6000, true, false},
                             {"AlarmsOffTheLadder", 1, 100, true, true},
                             {"RejectsFirstStep", 3, 10, false, true},
                             {"RejectsLastStep", 3, 5000, true, false},
                             {"RejectsMiddle", 3, 500, true, true},
                             {"OtherModeNeither", 4, 500, false, false},
                         }),
                         [](const ::testing::TestParamInfo<ZoomKeyCase>& info) {
                           return std::string(info.param.name);
                         });

// --- sort keys ------------------------------------------------------------------------------------

TEST_F(Scale, SortKeysLatchTheKeyOfTheOrder) {
  // Sort true belongs to key 1 and false to key 2. The key of the current order is pressed and
  // made inoperable, and the other is released and made operable again.
  view().Modus = 1;
  view().Zoom = 60;
  view().Sort = kTrue;
  setKey(ui().SortTaste(1), false, false);
  setKey(ui().SortTaste(2), true, true);
  ScalaAnzeigen(control);
  // Enabling and latching are separate steps with a Refresh each, which is why Refresh appears
  // twice. Key 2 was enabled already and gets just the second step.
  EXPECT_EQ(written("SortTaste", 1), (std::vector<std::string>{"Enabled=True", "Refresh=True", "Pressed=True",
                                                               "Operable=False", "Refresh=True"}));
  EXPECT_EQ(written("SortTaste", 2),
            (std::vector<std::string>{"Pressed=False", "Operable=True", "Refresh=True"}));

  ui().journal.clear();
  // Now both keys are enabled, so changing the order writes only the latching; an Enabled write
  // here would fail the comparison.
  view().Sort = kFalse;
  ScalaAnzeigen(control);
  EXPECT_EQ(written("SortTaste", 2),
            (std::vector<std::string>{"Pressed=True", "Operable=False", "Refresh=True"}));
  EXPECT_EQ(written("SortTaste", 1),
            (std::vector<std::string>{"Pressed=False", "Operable=True", "Refresh=True"}));
}

// The state of the wanted key alone decides. As key 1 is pressed already, nothing is written to
// either key, and key 2 stays pressed too.
TEST_F(Scale, SortKeyAlreadyPressedIsLeftAloneEvenWhenTheOtherShowsPressed) {
  view().Modus = 2;
  view().Zoom = 60;
  view().Sort = kTrue;
  setKey(ui().SortTaste(1), true, true);
  setKey(ui().SortTaste(2), true, true);
  ScalaAnzeigen(control);
  EXPECT_TRUE(written("SortTaste", 1).empty());
  EXPECT_TRUE(written("SortTaste", 2).empty());
}

TEST_F(Scale, SortKeysAreUntouchedInRejectModeWithoutCounter) {
  view().Modus = 3;
  view().Zoom = 100;
  view().Sort = kTrue;
  // Both keys start disabled and released, a state that any handling of the sort keys would have
  // to change.
  setKey(ui().SortTaste(1), false, false);
  setKey(ui().SortTaste(2), false, false);
  ScalaAnzeigen(control);
  EXPECT_TRUE(written("SortTaste", 1).empty());
  EXPECT_TRUE(written("SortTaste", 2).empty());

  // With the counter the same state is handled as in the other modes: key 1 is enabled and
  // latched, key 2 stays released.
  view().WithRejectCounter = kTrue;
  ScalaAnzeigen(control);
  EXPECT_TRUE(ui().SortTaste(1).enabled());
  EXPECT_TRUE(ui().SortTaste(1).pressed());
  EXPECT_FALSE(ui().SortTaste(2).pressed());
}

// --- scroll bar and failures ----------------------------------------------------------------------

TEST_F(Scale, ScrollRangeIsTheEntryCountBeyondOnePage) {
  view().Modus = 1;
  view().Zoom = 60;
  // The range is the entry count but at least 19, the rows of one page. Counts 12 and 19 both give
  // 19, and the second is still written and refreshed: unlike the keys, the scroll bar is set on
  // each call.
  for (const auto& [count, range] :
       std::vector<std::pair<std::int16_t, int>>{{12, 19}, {19, 19}, {20, 20}, {40, 40}}) {
    ui().journal.clear();
    view().EntryCount = count;
    ScalaAnzeigen(control);
    EXPECT_EQ(written("ScrollBar", 0),
              (std::vector<std::string>{"Range=" + std::to_string(range), "Refresh=True"}))
        << "EntryCount " << count;
  }
}

TEST_F(Scale, ARefusedKeyIsReportedAndTheRestRuns) {
  view().Modus = 1;
  view().Zoom = 60;
  view().EntryCount = 40;
  // At zoom 60 this key has to be enabled, so the refused property is one the procedure needs to
  // write.
  test::refuse(ui().ZoomTaste(1), "Enabled");
  ScalaAnzeigen(control);
  ASSERT_FALSE(tp.reports.calls.empty());
  for (const std::string& name : tp.reports.procedures()) EXPECT_EQ(name, "ScalaAnzeigen");
  EXPECT_EQ(tp.reports.calls[0].description,
            "Object doesn't support this property or method: ZoomTaste.Enabled");
  // The range comes from the entry count set above, which shows that the scroll bar was still set
  // after the failure.
  EXPECT_EQ(ui().ScrollBar.range(), 40);
}

}  // namespace
}  // namespace qmv
