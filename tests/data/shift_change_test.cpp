/*
 * Checks the switch to another shift: how the source name and cell ranges are put together, and
 * how NeueSchicht swaps the two data objects that read them. NeueSchicht writes the choice to the
 * HMI variables, empties the table, lets pending events run, and then closes, releases and
 * reconnects first the shift object and then the statistics object. Each failing sub-step shows
 * its own message box and the rest goes on. The tests steer this through the logs of the fake
 * objects, which are numbered in order of creation, two for each successful call.
 */
#include "data/shift_change.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace qmv {
namespace {

using Calls = std::vector<std::string>;
using Messages = std::vector<std::string>;

// The first text belongs to the shift object and the second to the statistics object, so a message
// tells which half of the switch failed.
constexpr const char* kShiftFault = "QMV Shift Fault 'new shift'";
constexpr const char* kDataFault = "QMV Data Fault 'new shift'";

// --- source names and range lists -----------------------------------------------------------------

struct ItemCase {
  const char* name;
  // 8 selects the archive, provided that the age limit is not 0 and ArchiveDate holds more than
  // one character; otherwise the name is built like that of a live shift, T_8d.
  std::int16_t shift;
  const char* archiveDate;
  std::int16_t maxAge, modus;
  bool counter;
  std::int16_t size;  // table size of the mode
  const char* source;
  const char* ranges;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

// The table starts at row 41, so its last row is 40 plus the size: 160 gives 200 and 256 gives
// 296. An archive date is cut by position and its pairs reordered, AABBCCDD to CCBBAA_DD, without
// a check for digits; a short one just leaves its last parts short, as AABBC gives CBBAA_.
const ItemCase kItemCases[] = {
    {"Shift3Warnings", 3, "", 150, 2, false, 160, "T_3d", "!H41-J200"},
    {"Shift1Alarms", 1, "", 150, 1, false, 256, "T_1d", "!B41-D296,B15,F38"},
    {"RejectsWithCounter", 2, "", 150, 3, true, 48, "T_2d", "!M41-O88"},
    {"RejectsWithoutCounter", 2, "", 150, 3, false, 48, "T_2d", "!M41-N88"},
    {"Archive", 8, "AABBCCDD", 150, 1, false, 256, "T_F(dM1_CCBBAA_DD)", "!B41-D296,B15,F38"},
    {"ArchiveShortDate", 8, "AABBC", 150, 2, false, 160, "T_F(dM1_CBBAA_)", "!H41-J200"},
    {"ArchiveSwitchedOff", 8, "AABBCCDD", 0, 2, false, 160, "T_8d", "!H41-J200"},
    {"ArchiveDateOneCharacter", 8, "A", 150, 2, false, 160, "T_8d", "!H41-J200"},
    {"ArchiveDateEmpty", 8, "", 150, 2, false, 160, "T_8d", "!H41-J200"},
    {"DateWithLiveShift", 2, "AABBCCDD", 150, 2, false, 160, "T_2d", "!H41-J200"},
    {"LargestSize", 1, "", 150, 1, false, 32727, "T_1d", "!B41-D32767,B15,F38"},
    {"ModeOutside", 1, "", 150, 0, false, 0, "T_1d", ""},
};

struct ShiftChangeTest : test::ControlFixture {
  ShiftChangeTest() {
    view().Topic = "T";
    view().MachinePrefix = "M1";
    view().ArchivMaxAgeInDays = 150;
    view().SelectedShift = 1;
    view().Modus = 2;
    view().NumberOfWarnings = 160;
    // NeueSchicht writes these two variables. They have to exist beforehand, or each write ends in
    // an error report, as the last test of this group shows.
    tp.variables.define("Ch-1.intern<.angewaehlteschicht>", Value::i16(1));
    tp.variables.define("tr1<.dateforarchive>", Value::text(""));
  }
  void setSize(std::int16_t n) {
    // All three sizes get the same value, so a case need not know which of them its mode reads.
    view().NumberOfAlarms = view().NumberOfWarnings = view().NumberOfRejects = n;
  }
  // Logs of the objects in creation order: shift object, statistics object, shift, statistics...
  test::FakeDataObject::Log& object(std::size_t n) {
    while (tp.data.logs.size() <= n) tp.data.logs.push_back(std::make_shared<test::FakeDataObject::Log>());
    // The list grows on demand, so a test can script a failure for an object that NeueSchicht has
    // yet to create. The log itself is held by a shared pointer, so the reference stays good when
    // the list grows.
    return *tp.data.logs[n];
  }
};

struct Items : ShiftChangeTest, ::testing::WithParamInterface<ItemCase> {};

TEST_P(Items, SourceNameAndRanges) {
  const ItemCase& k = GetParam();
  view().SelectedShift = k.shift;
  view().ArchiveDate = k.archiveDate;
  view().ArchivMaxAgeInDays = k.maxAge;
  view().Modus = k.modus;
  view().WithRejectCounter = flag(k.counter);
  setSize(k.size);
  EXPECT_EQ(shiftSourceName(control), k.source);
  EXPECT_EQ(statisticsRanges(control), k.ranges);
}

INSTANTIATE_TEST_SUITE_P(ShiftChange, Items, ::testing::ValuesIn(kItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShiftChangeTest, LastRowBeyond16BitsIsAnOverflow) {
  view().Modus = 2;
  // 40 + 32728 is 32768, one more than a signed 16-bit row number can hold; 32727 is the largest
  // size that still works.
  setSize(32728);
  EXPECT_THROW(statisticsRanges(control), Fault);
}

// --- NeueSchicht ----------------------------------------------------------------------------------

TEST_F(ShiftChangeTest, FirstCallConnectsBothObjectsWithoutClose) {
  view().SelectedShift = 3;
  view().ArchiveDate = "x";
  view().ScrollOffset = 12;
  NeueSchicht(control);

  // Nothing was open before, so Open is the only call. B7 is one cell and B8-C8 are two, the same
  // shapes that the shift clock tests deliver as date and as start and end.
  EXPECT_EQ(object(0).calls, Calls{"Open T_3d!B7,B8-C8"});
  EXPECT_EQ(object(1).calls, Calls{"Open T_3d!H41-J200"});
  EXPECT_EQ(view().ShiftSourceOpen, kTrue);
  EXPECT_EQ(view().DataSourceOpen, kTrue);
  EXPECT_EQ(tp.variables.ReadVariable("Ch-1.intern<.angewaehlteschicht>"), Value::i16(3));
  EXPECT_EQ(tp.variables.ReadVariable("tr1<.dateforarchive>"), Value::text("x"));
  EXPECT_EQ(view().ScrollOffset, 0);
  EXPECT_EQ(ui().ScrollBar.position(), 1);
  // The empty table gets the same scroll bar state as invalid data do: position 1, range 19.
  EXPECT_EQ(ui().ScrollBar.range(), 19);
  EXPECT_TRUE(ui().ScrollBar.visible());
  EXPECT_EQ(tp.host.pendingEventRuns, 1);
  EXPECT_TRUE(tp.host.messages.empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(ShiftChangeTest, LaterCallsCloseAndReleaseTheOldObjects) {
  NeueSchicht(control);
  view().SelectedShift = 2;
  NeueSchicht(control);
  EXPECT_EQ(object(0).calls, (Calls{"Open T_1d!B7,B8-C8", "Close"}));
  EXPECT_EQ(object(1).calls, (Calls{"Open T_1d!H41-J200", "Close"}));
  // Close alone is not enough: the old objects must also be destroyed, while the new pair, numbers
  // 2 and 3, stays alive.
  EXPECT_EQ(object(0).alive + object(1).alive, 0);
  EXPECT_EQ(object(2).calls, Calls{"Open T_2d!B7,B8-C8"});
  EXPECT_EQ(object(3).calls, Calls{"Open T_2d!H41-J200"});
  EXPECT_EQ(object(2).alive + object(3).alive, 2);
}

// The table held belongs to the old source: it is emptied before the events run, while the old
// objects are still connected, and it stays empty whatever the new source does.
TEST_F(ShiftChangeTest, TableIsEmptiedBeforePendingEventsRun) {
  NeueSchicht(control);  // the first objects
  // The first objects delivered a valid table.
  view().DataInvalid = kFalse;
  view().EntryCount = 30;
  ui().Nummer(1).setVisible(true);
  bool emptied = false, oldConnected = false;
  // The host calls this in the middle of NeueSchicht, which is the only moment at which the order
  // of emptying and disconnecting can be seen.
  tp.host.onPendingEvents = [&] {
    emptied = !ui().Nummer(1).visible() && view().EntryCount == 0 && ui().ScrollBar.visible();
    // One logged call means that Open has run and Close has not.
    oldConnected = object(0).calls.size() == 1 && object(1).alive == 1;
  };
  // Number 3 is the statistics object of the second call. As it cannot open, no new data can fill
  // the table again.
  object(3).failOpen = true;

  NeueSchicht(control);

  EXPECT_TRUE(emptied);
  EXPECT_TRUE(oldConnected);
  EXPECT_EQ(tp.host.messages, Messages{kDataFault});
  EXPECT_FALSE(ui().Nummer(1).visible());
  EXPECT_EQ(view().DataInvalid, kTrue);
}

TEST_F(ShiftChangeTest, StatisticsObjectRunsTheFetch) {
  NeueSchicht(control);
  ASSERT_TRUE(view().DatenQmv);
  ASSERT_TRUE(view().DatenQmv->OnNewData);
  // Calling the callback by hand plays the library's event. The two requests are those the fetch
  // sends for warnings, which shows that NeueSchicht has tied the new object to it.
  view().DatenQmv->OnNewData();
  EXPECT_EQ(object(1).calls, (Calls{"Open T_1d!H41-J200", "GetData 0 2", "GetData 0 2"}));
}

struct FailureCase {
  const char* name;
  std::function<void(ShiftChangeTest&)> script;  // before the second call
  Messages messages;
  // Tells whether Open was called on the new statistics object, even if it then failed. It is
  // false only where the range text cannot be built, since that happens before Open.
  bool statisticsReopened;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Objects 0 and 1 come from the first call, 2 and 3 from the second. A failed creation gives two
// messages because the Open on the missing object fails as well, whereas a failed Close gives one
// and the new object is still connected.
const FailureCase kFailureCases[] = {
    {"ShiftCreateFails",
     [](ShiftChangeTest& t) { t.tp.data.failCreates = 1; },
     {kShiftFault, kShiftFault},
     true},
    {"ShiftOpenFails", [](ShiftChangeTest& t) { t.object(2).failOpen = true; }, {kShiftFault}, true},
    {"ShiftCloseFails", [](ShiftChangeTest& t) { t.object(0).failClose = true; }, {kShiftFault}, true},
    {"DataCloseFails", [](ShiftChangeTest& t) { t.object(1).failClose = true; }, {kDataFault}, true},
    {"DataOpenFails", [](ShiftChangeTest& t) { t.object(3).failOpen = true; }, {kDataFault}, true},
    {"LastRowOverflows", [](ShiftChangeTest& t) { t.view().NumberOfWarnings = 32728; }, {kDataFault}, false},
};

struct Failures : ShiftChangeTest, ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, OneMessageBoxPerFailingSubStep) {
  const FailureCase& k = GetParam();
  NeueSchicht(control);
  GetParam().script(*this);
  NeueSchicht(control);

  EXPECT_EQ(tp.host.messages, k.messages);
  EXPECT_TRUE(tp.reports.calls.empty());
  // The statistics object is reconnected whatever befell the shift object.
  const std::size_t statistics = tp.data.logs.size() - 1;
  // The log is counted from the end because a failed creation of the shift object can change the
  // numbering.
  EXPECT_EQ(tp.data.logs[statistics]->calls, k.statisticsReopened ? Calls{"Open T_1d!H41-J200"} : Calls{});
  // The object is kept even when its Open failed, so that the next switch can close it.
  EXPECT_TRUE(view().DatenQmv);
}

INSTANTIATE_TEST_SUITE_P(ShiftChange, Failures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No shift object, no date: the labels no longer show the shift before over the emptied table.
TEST_F(ShiftChangeTest, AShiftObjectThatCannotOpenLeavesNoDateOfTheShiftBefore) {
  NeueSchicht(control);
  ui().DatumAnzeige.setCaption("27.12.2022");
  ui().ZeitAnzeige.setCaption("06:00:00-14:00:00");
  object(3).failOpen = true;  // only the statistics object: the date and times stay
  NeueSchicht(control);
  EXPECT_EQ(ui().DatumAnzeige.caption(), "27.12.2022");
  EXPECT_EQ(ui().ZeitAnzeige.caption(), "06:00:00-14:00:00");
  // The third call creates numbers 4 and 5. Number 4 is its shift object, so this time the labels
  // have to be cleared.
  object(4).failOpen = true;
  NeueSchicht(control);
  EXPECT_EQ(ui().DatumAnzeige.caption(), "");
  EXPECT_EQ(ui().ZeitAnzeige.caption(), "");
}

TEST_F(ShiftChangeTest, FailedOpenStillClosesNextTime) {
  object(0).failOpen = true;
  object(1).failOpen = true;
  NeueSchicht(control);
  NeueSchicht(control);
  // An object whose Open failed is closed like any other at the next switch.
  EXPECT_EQ(object(0).calls, (Calls{"Open T_1d!B7,B8-C8", "Close"}));
  EXPECT_EQ(object(1).calls, (Calls{"Open T_1d!H41-J200", "Close"}));
  EXPECT_EQ(tp.host.messages, (Messages{kShiftFault, kDataFault}));
}

TEST_F(ShiftChangeTest, ModeOutsideOpensNoStatistics) {
  view().Modus = 0;
  NeueSchicht(control);
  // Without a known mode the range text is empty. The object is created but never opened, and that
  // is not treated as a fault.
  EXPECT_EQ(object(1).calls, Calls{});
  EXPECT_TRUE(view().DatenQmv);
  EXPECT_TRUE(tp.host.messages.empty());
}

// A library that hands back no object where it should have failed: each object's creation and its
// Open fail, one message box each.
TEST(ShiftChangeWithoutObjects, AMissingObjectIsAFailedCreation) {
  struct NoObjects : datalib::Library {
    std::unique_ptr<datalib::DataObject> create() override { return nullptr; }
    std::vector<std::string> sources() const override { return {}; }
  } none;
  test::TestPlatform tp;
  // The platform is put together by hand so that `none` takes the place of the fake library.
  Platform platform{tp.host, tp.files, tp.variables, tp.paths, tp.texts, none, tp.reports.factory()};
  Process process(platform);
  Control c(process);
  c.view.Topic = "T";
  c.view.SelectedShift = 1;
  c.view.Modus = 2;
  c.view.NumberOfWarnings = 160;
  tp.variables.define("Ch-1.intern<.angewaehlteschicht>", Value::i16(1));
  tp.variables.define("tr1<.dateforarchive>", Value::text(""));
  NeueSchicht(c);
  EXPECT_EQ(tp.host.messages, (Messages{kShiftFault, kShiftFault, kDataFault, kDataFault}));
  EXPECT_TRUE(tp.reports.calls.empty());
}

using ShiftChangeWithoutVariables = test::ControlFixture;

TEST_F(ShiftChangeWithoutVariables, MissingHmiVariableIsReportedAndTheSwitchGoesOn) {
  view().Topic = "T";
  view().SelectedShift = 1;
  view().Modus = 2;
  view().NumberOfWarnings = 160;
  NeueSchicht(control);
  // Each of the two variables fails and is reported on its own, and neither failure keeps the
  // objects from being connected.
  EXPECT_EQ(tp.reports.procedures(), (std::vector<std::string>{"NeueSchicht", "NeueSchicht"}));
  EXPECT_EQ(tp.data.logs.at(1)->calls, Calls{"Open T_1d!H41-J200"});
}

}  // namespace
}  // namespace qmv
