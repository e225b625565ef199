/*
 * Drives WerteAnzeigen against a fake platform and checks what the rows of the fault table then
 * show. The fixture sets the view's inputs, load() puts in a table and its entry count, and one
 * call of WerteAnzeigen fills the row elements from them. Results are read back from the elements,
 * from the journal of writes to them and from the list of failure reports. The control carries row
 * figures over from one call to the next in keptRows, so many tests update once, clear the journal
 * or change one input, and update again. The last tests check the text keys built by
 * designationKey and DesignationKey on their own.
 */
#include "table/value_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/designation_key.h"
#include "support/by_name.h"
#include "support/fake_platform.h"
#include "support/platform_helpers.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;
using test::seedFromText;

using Rows = std::vector<std::vector<Value>>;

// The machine prefix is part of the variable's name (M1 here), so a test that switches the prefix
// to M2 must define the M2 variable too, or the first-fault test reports a failure.
const char* const kFirstFault = "Ch1.M1_T_zyk_fehler<.mM1_erstwert_bde>";
// A cell without a value: as a count it shows an empty caption, as a duration 00:00:00, and
// neither is reported as a failure.
const Value kEmpty;

// Common starting point: mode 1, machine M1, first shift, and a first-fault variable that exists
// and holds 0. Tests change single inputs from here before they call WerteAnzeigen.
class ValueDisplay : public test::ControlFixture {
 protected:
  ValueDisplay() {
    view().Modus = 1;
    view().MachinePrefix = "M1";
    view().Zoom = 60;
    // Together with the zoom this gives the bar widths: a count of 3 at zoom 60 gives 3 / 60 *
    // 3165 = 158.25, which becomes 158.
    view().BarWidth = 3165;
    view().SelectedShift = 1;
    // Upper limit for a first fault that counts as an alarm: 301 is treated like no first fault at
    // all, while 99 is accepted even though the table lacks it.
    view().NumberOfAlarms = 300;
    // A quarter of a day, that is 360 minutes. MTBF is this divided by the count, so a count of 3
    // shows 120 and a count of 4 shows 90.
    view().RunTime = num(0.25);
    view().OutputCount = num(10000);
    tp.variables.define(kFirstFault, num(0));
    // Just these four numbers have a text, in each of the three modes. Tests also use numbers such
    // as 11 and 21; a number without a text is not reported as a failure.
    for (const char* mode : {"Alarms", "Warnings", "Rejects"})
      for (int n : {5, 9, 17, 250})
        tp.texts.add("de", std::string(mode) + ".M1." + std::to_string(n),
                     std::string(mode) + " text " + std::to_string(n));
  }
  // The entry count is passed apart from the rows because the two may differ: a smaller count
  // hides table entries, a larger one counts rows that have no entry. Replaces the table but
  // leaves keptRows alone, so a second load() tests how kept figures react to new data.
  void load(int fields, const Rows& rows, std::int16_t entryCount) {
    view().FaultTable = makeTable(fields, rows);
    view().EntryCount = entryCount;
  }
  // What the first three rows show, caption by caption, and their mark keys.
  std::vector<std::string> shown() {
    // A flat list of seven items a row, so two states of the display can be compared with one
    // EXPECT_EQ. A hidden label gives "-" whatever its caption holds. The mark key gives only its
    // pressed state; a test that cares about the key's visibility has to check it separately.
    std::vector<std::string> out;
    for (int i = 1; i <= 3; ++i) {
      for (const forms::Label* l : {&ui().Nummer(i), &ui().Bezeichnung(i), &ui().Zeit(i), &ui().Zahl(i),
                                    &ui().MTBF(i), &ui().MPBF(i)})
        out.push_back(l->visible() ? l->caption() : "-");
      out.push_back(ui().MTaste(i).pressed() ? "pressed" : "released");
    }
    return out;
  }
  // Entries numbered as given, each with a duration and a count.
  static Rows numbered(const std::vector<int>& numbers) {
    // The fixed figures show as 00:14:24 (0.01 of a day is 864 seconds), count 3 and MTBF 120, so
    // rows differ only by number and designation.
    Rows rows;
    for (int n : numbers) rows.push_back({num(n), num(0.01), num(3)});
    return rows;
  }
};

// --- rows -----------------------------------------------------------------------------------------

TEST_F(ValueDisplay, RowsBeyondTheEntryCountAreHidden) {
  // Five entries are in the table but three are counted, so it is the count, not the table size,
  // that has to hide rows 4 and 5.
  load(3, numbered({5, 9, 17, 21, 23}), 3);
  WerteAnzeigen(control);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(ui().Nummer(i).visible()) << "row " << i;
    EXPECT_TRUE(ui().MTaste(i).visible()) << "row " << i;
  }
  EXPECT_EQ(ui().Nummer(3).caption(), "17");
  EXPECT_EQ(ui().Bezeichnung(3).caption(), "Alarms text 17");
  for (int i = 4; i <= 19; ++i) {
    for (const forms::AnySet* set : ElementSets{&ui().MTaste, &ui().Nummer, &ui().Bezeichnung, &ui().Zahl,
                                                &ui().Zeit, &ui().MTBF, &ui().MPBF})
      EXPECT_FALSE((*set)(i).visible()) << (*set)(i).name() << " row " << i;
    // Hiding is not enough: a hidden row must not be given a number either, which the visibility
    // check alone would not notice.
    EXPECT_TRUE(ui().journal.of("Nummer", "Caption", i).empty()) << "row " << i;
  }
  // The bars follow at the end: 3 of 60 in row 1.
  EXPECT_EQ(ui().BalkenAnzahl(1).width(), 158);
  EXPECT_FALSE(ui().BalkenAnzahl(4).visible());
  EXPECT_TRUE(tp.reports.calls.empty());
}

struct RowCase {
  // Becomes the last part of the test's name, so it has to be unique in the list and made of
  // letters and digits.
  const char* name;
  std::int16_t modus;
  Flag withCounter;
  // What the two fields mean depends on the mode: in modes 1 and 2 they are duration and count, in
  // mode 3 the figure shown in Zahl and the one shown in Zeit when the reject counter is on.
  Value field1, field2, outputCount;
  const char* designation;
  // Expected captions; nullptr: the label is hidden and not written.
  const char *zeit, *zahl, *mtbf, *mpbf;
};

class RowValues : public ValueDisplay, public ::testing::WithParamInterface<RowCase> {};

// The mode decides which labels take part: mode 1 shows all four figures, mode 2 drops MTBF and
// MPBF, and mode 3 also drops Zeit unless the reject counter is on.
TEST_P(RowValues, ShowTheFieldsOfTheMode) {
  const RowCase& k = GetParam();
  view().Modus = k.modus;
  view().WithRejectCounter = k.withCounter;
  view().OutputCount = k.outputCount;
  load(3, {{num(17), k.field1, k.field2}}, 1);
  WerteAnzeigen(control);
  EXPECT_EQ(ui().Nummer(1).caption(), "17");
  EXPECT_EQ(ui().Bezeichnung(1).caption(), k.designation);
  // Checks one label of row 1. For a label that should be hidden it also looks in the journal,
  // since a caption written to a hidden label would not be seen otherwise.
  const auto check = [&](const forms::AnySet& set, const char* expected) {
    const forms::Element& label = set(1);
    if (expected == nullptr) {
      EXPECT_FALSE(label.visible()) << label.name();
      EXPECT_TRUE(ui().journal.of(label.name(), "Caption", 1).empty()) << label.name();
    } else {
      EXPECT_TRUE(label.visible()) << label.name();
      EXPECT_EQ(label.caption(), expected) << label.name();
    }
  };
  check(ui().Zeit, k.zeit);
  check(ui().Zahl, k.zahl);
  check(ui().MTBF, k.mtbf);
  check(ui().MPBF, k.mpbf);
  EXPECT_TRUE(tp.reports.calls.empty());
}

// With 360 minutes of run time and an output of 10000, a count of 4 gives MTBF 90 and MPBF 2500. A
// count of 4000 gives 0.09 and 2.5, shown as 0 and 3; rounding halves to even would give 2. A zero
// or empty count gives 0 for both instead of a division by zero. Durations are fractions of a day
// and only the time of day is shown: 0.1 is 02:24:00, and 1.25 loses its whole day and shows
// 06:00:00.
INSTANTIATE_TEST_SUITE_P(
    Modes, RowValues,
    ::testing::ValuesIn(std::vector<RowCase>{
        {"HalfADay", 1, kFalse, num(0.5), num(4), num(10000), "Alarms text 17", "12:00:00", "4", "90",
         "2500"},
        {"WholeDaysAreNotShown", 1, kFalse, num(1.25), num(4), num(10000), "Alarms text 17", "06:00:00", "4",
         "90", "2500"},
        {"CountZero", 1, kFalse, num(0.1), num(0), num(10000), "Alarms text 17", "02:24:00", "0", "0", "0"},
        {"CountEmpty", 1, kFalse, kEmpty, kEmpty, num(10000), "Alarms text 17", "00:00:00", "", "0", "0"},
        {"HalvesRoundAwayFromZero", 1, kFalse, num(0.1), num(4000), num(10000), "Alarms text 17", "02:24:00",
         "4000", "0", "3"},
        {"Warnings", 2, kFalse, num(0.5), num(4), num(10000), "Warnings text 17", "12:00:00", "4", nullptr,
         nullptr},
        {"RejectsWithCounter", 3, kTrue, num(7), num(3), num(10000), "Rejects text 17", "3", "7", nullptr,
         nullptr},
        {"RejectsWithoutCounter", 3, kFalse, num(7), num(3), num(10000), "Rejects text 17", nullptr, "7",
         nullptr, nullptr},
    }),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(ValueDisplay, ARepeatUpdateWritesOnlyTheDesignations) {
  load(3, numbered({5, 9, 17, 21, 23}), 5);
  // A pressed mark key and, below, a first fault in row 3 are set up on purpose: the key and the
  // band are then in use, and the count of five writes proves that they are not written again
  // either.
  view().NumberOfTags = 1;
  tp.variables.define(kFirstFault, num(17));
  WerteAnzeigen(control);
  // Drops the writes of the first fill, so that what follows counts the second update alone.
  ui().journal.clear();
  WerteAnzeigen(control);
  ASSERT_EQ(ui().journal.writes().size(), 5u);
  for (const forms::Write& w : ui().journal.writes()) {
    EXPECT_EQ(w.element, "Bezeichnung");
    EXPECT_EQ(w.property, "Caption");
  }
}

TEST_F(ValueDisplay, MarkKeysFollowTheRowsWhenScrolling) {
  load(3, numbered({5, 9, 17, 21, 23}), 5);
  view().NumberOfTags = 2;
  WerteAnzeigen(control);
  for (int i : {1, 2}) {
    std::vector<std::string> props;
    // The order in the journal matters: the key is pressed first and asked to redraw after that.
    // No Visible write is expected, as these keys need no change of visibility.
    for (const forms::Write& w : ui().journal.writes())
      if (w.element == "MTaste" && w.index == i) props.push_back(w.property + "=" + toText(w.value));
    EXPECT_EQ(props, (std::vector<std::string>{"Pressed=True", "Refresh=True"})) << "row " << i;
  }
  EXPECT_FALSE(ui().MTaste(3).pressed());

  // Row 1 now shows the second marked entry, row 2 the first unmarked one.
  ui().journal.clear();
  // Rows 1 to 4 now show entries 2 to 5, and row 5 has no entry left. The first two entries are
  // the marked ones, so row 1 stays pressed without a write, row 2 is released and redrawn, and
  // the key of row 5 is hidden.
  view().ScrollOffset = 1;
  WerteAnzeigen(control);
  std::vector<std::string> props;
  for (const forms::Write& w : ui().journal.writes())
    if (w.element == "MTaste")
      props.push_back(std::to_string(w.index) + " " + w.property + "=" + toText(w.value));
  EXPECT_EQ(props, (std::vector<std::string>{"2 Pressed=False", "2 Refresh=True", "5 Visible=False"}));
  EXPECT_TRUE(ui().MTaste(1).pressed());
}

// --- first-fault band -----------------------------------------------------------------------------

struct BandCase {
  const char* name;
  std::optional<Value> firstFault;  // nullopt: the variable does not exist
  std::int16_t modus;
  std::int16_t shift;
  int row;                // highlighted row, 0 for none
  // Such a failure is reported once, and the band then falls back to fault 250 as if there were no
  // first fault.
  bool reported = false;  // the first fault cannot be read
};

class FirstFault : public ValueDisplay, public ::testing::WithParamInterface<BandCase> {};

TEST_P(FirstFault, BandMarksTheRowOfTheFirstFault) {
  const BandCase& k = GetParam();
  view().Modus = k.modus;
  view().SelectedShift = k.shift;
  seedFromText(tp.variables, "");
  if (k.firstFault) tp.variables.define(kFirstFault, *k.firstFault);
  // Fault 17 in row 5, fault 250 in row 8.
  load(3, numbered({5, 9, 11, 13, 17, 21, 23, 250, 30}), 9);
  // The band's place is taken from the two bars of the highlighted row: it starts at the top of
  // the time bar and ends at the bottom of the count bar, 6250 + 200 - 6000 = 450 high. Cases
  // without a highlighted row set up row 1 merely to have a valid index.
  ui().BalkenZeit(k.row > 0 ? k.row : 1).setTop(6000);
  ui().BalkenAnzahl(k.row > 0 ? k.row : 1).setTop(6250);
  ui().BalkenAnzahl(k.row > 0 ? k.row : 1).setHeight(200);
  WerteAnzeigen(control);
  for (int s = 1; s <= 7; ++s) {
    // The band is made of seven stripes, which have to appear, disappear and move together.
    const forms::Element& band = ui().HinterGrund(s);
    EXPECT_EQ(band.visible(), k.row > 0) << "stripe " << s;
    if (k.row > 0) {
      EXPECT_EQ(band.top(), 6000) << "stripe " << s;
      EXPECT_EQ(band.height(), 450) << "stripe " << s;
    }
  }
  // Compares the whole list, so a case that is not marked as reported also proves that nothing
  // else failed, although several of these faults have no text.
  EXPECT_EQ(tp.reports.procedures(),
            k.reported ? std::vector<std::string>{"WerteAnzeigen"} : std::vector<std::string>{});
}

// A first fault from 1 to 300 marks its own row, and no row if the table lacks it, as with 99. A
// value of 0, one above 300 or one that cannot be read as a 16-bit number (40000 is above 32767)
// marks fault 250 in row 8 instead. Outside mode 1, or with a shift other than the first, there is
// no band even though fault 17 is in the table.
INSTANTIATE_TEST_SUITE_P(Bands, FirstFault,
                         ::testing::ValuesIn(std::vector<BandCase>{
                             {"FirstFaultVisible", num(17), 1, 1, 5},
                             {"FirstFaultAsText", Value::text("17"), 1, 1, 5},
                             {"FirstFault250", num(250), 1, 1, 8},
                             {"NoFirstFaultMarks250", num(0), 1, 1, 8},
                             {"BeyondTheAlarmsMarks250", num(301), 1, 1, 8},
                             {"VariableMissingMarks250", std::nullopt, 1, 1, 8, true},
                             {"VariableNoNumberMarks250", Value::text("none"), 1, 1, 8, true},
                             {"VariableBeyond16BitsMarks250", num(40000), 1, 1, 8, true},
                             {"FirstFaultNotShown", num(99), 1, 1, 0},
                             {"EarlierShift", num(17), 1, 2, 0},
                             {"Warnings", num(17), 2, 1, 0},
                             {"Rejects", num(17), 3, 1, 0},
                         }),
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                           return std::string(info.param.name);
                         });

// --- failures -------------------------------------------------------------------------------------

TEST_F(ValueDisplay, ABadRowIsReportedAndTheOthersAreWritten) {
  // The unreadable cells are in the middle row, so that row 3 shows whether the update goes on
  // after a failure. Within row 2 the steps are independent as well: the number is shown as the
  // text it holds and the count as 2, although designation and duration both fail.
  load(
      3,
      {{num(5), num(0.5), num(4)}, {Value::text("x"), Value::text("y"), num(2)}, {num(9), num(0.25), num(1)}},
      3);
  WerteAnzeigen(control);
  EXPECT_EQ(ui().Nummer(2).caption(), "x");
  EXPECT_EQ(ui().Zahl(2).caption(), "2");
  EXPECT_EQ(ui().Bezeichnung(3).caption(), "Alarms text 9");
  EXPECT_EQ(ui().Zeit(3).caption(), "06:00:00");
  // Designation, duration and first-fault test of row 2; then its time bar.
  EXPECT_EQ(tp.reports.procedures(),
            (std::vector<std::string>{"WerteAnzeigen", "WerteAnzeigen", "WerteAnzeigen", "BalkenAnzeigen"}));
  for (const auto& call : tp.reports.calls) EXPECT_EQ(call.description, "Type mismatch");
}

// A row whose entry changes never keeps a figure of the entry it showed before: a cell that cannot
// be read shows as a cell without value, and the failure is reported.
struct NoValueCase {
  const char* name;
  std::int16_t modus;
  Flag withCounter;
  Value number, field1, field2;
  const char *nummer, *designation, *zeit, *zahl;
  // Counts failures of the fill alone. The bars read the same cells and report under their own
  // name, so the test filters by procedure instead of comparing the whole list.
  int reports;  // under WerteAnzeigen
};

class NoValue : public ValueDisplay, public ::testing::WithParamInterface<NoValueCase> {};

TEST_P(NoValue, ShowsAsACellWithoutValue) {
  const NoValueCase& k = GetParam();
  view().Modus = k.modus;
  view().WithRejectCounter = k.withCounter;
  view().SelectedShift = 2;  // no first-fault test, which reads the number as well
  // The first update fills the row with valid figures of fault 17. Without it, an empty caption
  // afterwards could just be one that was never written.
  load(3, {{num(17), num(0.5), num(4)}}, 1);
  WerteAnzeigen(control);
  ASSERT_NE(ui().Bezeichnung(1).caption(), "");
  ASSERT_TRUE(tp.reports.calls.empty());

  load(3, {{k.number, k.field1, k.field2}}, 1);
  WerteAnzeigen(control);
  EXPECT_EQ(ui().Nummer(1).caption(), k.nummer);
  EXPECT_EQ(ui().Bezeichnung(1).caption(), k.designation);
  EXPECT_EQ(ui().Zeit(1).caption(), k.zeit);
  EXPECT_EQ(ui().Zahl(1).caption(), k.zahl);
  std::vector<std::string> procedures = tp.reports.procedures();
  EXPECT_EQ(std::count(procedures.begin(), procedures.end(), "WerteAnzeigen"), k.reports);
}

// A text in the number cell can be shown but not looked up, which makes one report; an object
// fails for both the number and the designation, which makes two. A duration that fails shows
// 00:00:00, like an empty cell, whereas a count or reject counter that fails shows an empty
// caption.
INSTANTIATE_TEST_SUITE_P(
    Cells, NoValue,
    ::testing::ValuesIn(std::vector<NoValueCase>{
        {"DurationNoNumber", 1, kFalse, num(9), Value::text("y"), num(2), "9", "Alarms text 9", "00:00:00",
         "2", 1},
        {"FaultNumberNoNumber", 1, kFalse, Value::text("x"), num(0.25), num(2), "x", "", "06:00:00", "2", 1},
        // The count is read once more for MTBF and MPBF.
        {"CountOfAnotherType", 1, kFalse, num(9), num(0.25), Value::object(), "9", "Alarms text 9",
         "06:00:00", "", 2},
        {"NumberOfAnotherType", 2, kFalse, Value::object(), num(0.25), num(2), "", "", "06:00:00", "2", 2},
        {"RejectCounterOfAnotherType", 3, kTrue, num(9), num(5), Value::object(), "9", "Rejects text 9", "",
         "5", 1},
    }),
    [](const ::testing::TestParamInfo<NoValueCase>& info) { return std::string(info.param.name); });

TEST_F(ValueDisplay, AFailedLookupEmptiesTheDesignationOfTheNewEntry) {
  load(3, numbered({5}), 1);
  WerteAnzeigen(control);
  ASSERT_EQ(ui().Bezeichnung(1).caption(), "Alarms text 5");
  load(3, numbered({9}), 1);
  // Refused only after fault 5 has its text on display: the row now stands for fault 9, and
  // keeping the old text would name the wrong fault.
  test::refuse(ui().VWLanguage, "LookupText");
  WerteAnzeigen(control);
  EXPECT_EQ(ui().Bezeichnung(1).caption(), "");
  EXPECT_EQ(tp.reports.procedures(), std::vector<std::string>{"WerteAnzeigen"});
}

// Marks of faults the table lacks count rows beyond its entries (for instance after a smaller table
// size while higher numbers stay marked): such a row stands for no entry and is hidden.
TEST_F(ValueDisplay, RowsCountedBeyondTheTableAreHiddenWithoutReports) {
  load(3, numbered({5, 9, 17}), 3);
  WerteAnzeigen(control);
  ASSERT_TRUE(ui().Nummer(3).visible());

  view().EntryCount = 5;  // two more marks than the table has entries
  view().NumberOfTags = 2;
  // Rows 1 and 2 show entries 2 and 3. Rows 3 and 4 stand for the counted entries 4 and 5, which
  // the table does not have, so they must be hidden without an attempt to read them; an attempt
  // would show up as a report.
  view().ScrollOffset = 1;
  WerteAnzeigen(control);
  EXPECT_EQ(ui().Nummer(2).caption(), "17");
  for (int i = 3; i <= 19; ++i) {
    for (const forms::AnySet* set :
         ElementSets{&ui().MTaste, &ui().Nummer, &ui().Bezeichnung, &ui().Zahl, &ui().Zeit, &ui().MTBF,
                     &ui().MPBF, &ui().BalkenZeit, &ui().BalkenAnzahl})
      EXPECT_FALSE((*set)(i).visible()) << (*set)(i).name() << " row " << i;
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(ValueDisplay, AFailedLookupLeavesTheOtherRows) {
  load(3, numbered({5, 9}), 2);
  test::refuse(ui().VWLanguage, "LookupText");
  WerteAnzeigen(control);
  // One report for each of the two rows: the failure in row 1 neither ends the update nor keeps
  // row 2 from getting its number and its MTBF of 360 / 3 = 120.
  EXPECT_EQ(tp.reports.calls.size(), 2u);
  EXPECT_EQ(tp.reports.procedures()[0], "WerteAnzeigen");
  EXPECT_EQ(ui().Nummer(2).caption(), "9");
  EXPECT_EQ(ui().MTBF(2).caption(), "120");
}

// The flag stops the update before the first write, even though a valid table is loaded, so the
// elements keep whatever they showed.
TEST_F(ValueDisplay, InvalidDataWritesNothing) {
  load(3, numbered({5, 9}), 2);
  view().DataInvalid = kTrue;
  WerteAnzeigen(control);
  EXPECT_TRUE(ui().journal.writes().empty());
}

// --- figures kept from one update to the next ------------------------------------------------------

// A row's figures are kept from its last fill; each thing they are made of, changed alone between
// two updates, must show in the rows exactly as in a control that keeps nothing.
struct KeptCase {
  const char* name;
  // Changes the live view, table or texts in place. The table object stays the same, so noticing a
  // replaced table would not be enough to pass. Being a plain function pointer, it takes only
  // lambdas without captures.
  void (*change)(StatusView& v, Table& t, hmi::Texts& texts);
};

// Exchanges number, duration and count together, so that whole entries change places. Table::at
// takes the field first and the entry second, both from 0, the reverse of the nesting in Rows.
void swapEntries(Table& t, int a, int b) {
  for (int f = 0; f <= 2; ++f) std::swap(t.at(f, a), t.at(f, b));
}

class KeptFigures : public ValueDisplay, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptFigures, FollowEveryChangeOfWhatTheyAreMadeOf) {
  tp.texts.add("en", "Alarms.M1.5", "alarm five");
  tp.texts.add("de", "Alarms.M2.5", "Maschine 2, fuenf");
  // Needed by the cases that switch to machine M2: without this variable the first-fault test
  // would report a failure and the check for no reports would not hold.
  tp.variables.define("Ch1.M2_T_zyk_fehler<.mM2_erstwert_bde>", num(0));
  load(3, {{num(5), num(0.5), num(4)}, {num(9), num(0.25), num(2)}, {num(17), num(0.125), num(1)}}, 3);
  WerteAnzeigen(control);
  const std::vector<std::string> before = shown();
  GetParam().change(view(), view().FaultTable, tp.texts);
  WerteAnzeigen(control);
  const std::vector<std::string> kept = shown();
  // Guards the test itself: a change that leaves the three rows looking the same would make the
  // comparison with a fresh fill prove nothing.
  EXPECT_NE(kept, before) << "the change must show";
  EXPECT_TRUE(tp.reports.calls.empty());

  // Forgets the kept figures, so the next update works the rows out afresh. Its result is the
  // reference, which spares the cases from spelling out expected captions.
  control.keptRows = KeptRows{};
  WerteAnzeigen(control);
  EXPECT_EQ(kept, shown());
}

// Every case touches something the row figures depend on. A run time of 0.5, for instance, turns
// the first row's MTBF from 90 into 720 / 4 = 180, and a count of 8 there gives 45. The cases that
// combine a swap with a new language, text or machine matter because a text kept for an entry must
// not simply move along with it once the text itself is out of date.
INSTANTIATE_TEST_SUITE_P(
    ValueDisplay, KeptFigures,
    ::testing::ValuesIn(std::vector<KeptCase>{
        {"Number", [](StatusView&, Table& t, hmi::Texts&) { t.at(0, 0) = num(17); }},
        {"NumberOfAnotherType", [](StatusView&, Table& t, hmi::Texts&) { t.at(0, 1) = Value::text("5"); }},
        {"Duration", [](StatusView&, Table& t, hmi::Texts&) { t.at(1, 1) = num(0.75); }},
        {"NegativeZeroCount", [](StatusView&, Table& t, hmi::Texts&) { t.at(2, 2) = num(-0.0); }},
        {"Count", [](StatusView&, Table& t, hmi::Texts&) { t.at(2, 0) = num(8); }},
        {"Mark", [](StatusView& v, Table&, hmi::Texts&) { v.NumberOfTags = 1; }},
        {"Mode", [](StatusView& v, Table&, hmi::Texts&) { v.Modus = 2; }},
        {"RejectCounter",
         [](StatusView& v, Table&, hmi::Texts&) {
           v.Modus = 3;
           v.WithRejectCounter = kTrue;
         }},
        {"RunTime", [](StatusView& v, Table&, hmi::Texts&) { v.RunTime = num(0.5); }},
        {"OutputCount", [](StatusView& v, Table&, hmi::Texts&) { v.OutputCount = num(20000); }},
        {"MachinePrefix", [](StatusView& v, Table&, hmi::Texts&) { v.MachinePrefix = "M2"; }},
        {"Language", [](StatusView&, Table&, hmi::Texts& texts) { texts.setLanguage("en"); }},
        {"Text", [](StatusView&, Table&, hmi::Texts& texts) { texts.add("de", "Alarms.M1.9", "neu"); }},
        // Entries that change rows, as when counts grow: each row shows its new entry's texts.
        {"EntriesChangeRows", [](StatusView&, Table& t, hmi::Texts&) { swapEntries(t, 0, 2); }},
        {"EntriesChangeRowsAndLanguage",
         [](StatusView&, Table& t, hmi::Texts& texts) {
           swapEntries(t, 0, 1);
           texts.setLanguage("en");
         }},
        {"EntriesChangeRowsAndText",
         [](StatusView&, Table& t, hmi::Texts& texts) {
           swapEntries(t, 1, 2);
           texts.add("de", "Alarms.M1.9", "neu");
         }},
        {"EntriesChangeRowsAndMachine",
         [](StatusView& v, Table& t, hmi::Texts&) {
           swapEntries(t, 0, 1);
           v.MachinePrefix = "M2";
         }},
    }),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A refusal that begins after a row was kept is reported as it would be without anything kept.
TEST_F(ValueDisplay, ARefusedLookupIsReportedEvenForAKeptRow) {
  load(3, numbered({5}), 1);
  WerteAnzeigen(control);
  // The entry is unchanged and its text was found a moment ago, so this shows that a kept text
  // does not stand in for a lookup that now fails.
  test::refuse(ui().VWLanguage, "LookupText");
  WerteAnzeigen(control);
  EXPECT_EQ(tp.reports.procedures(), std::vector<std::string>{"WerteAnzeigen"});
  EXPECT_EQ(ui().Bezeichnung(1).caption(), "");
}

// Rows that already hold what they would be filled with are left as they are; what anyone else
// wrote to their elements meanwhile is written over as without anything kept.
TEST_F(ValueDisplay, ARowWrittenFromOutsideIsFilledAgain) {
  load(3, numbered({5, 9, 17}), 3);
  view().NumberOfTags = 1;
  // Repeated with nothing changed in between, so that the outside writes below meet rows that an
  // update would otherwise leave as they are.
  for (int k = 0; k < 3; ++k) WerteAnzeigen(control);
  const std::vector<std::string> filled = shown();
  // The writes are spread so that each row is disturbed in its own way: captions and the pressed
  // key in row 1, a caption and a hidden label in row 2, the same kinds on other labels in row 3.
  ui().Nummer(1).setCaption("x");
  ui().Zeit(1).setCaption("x");
  ui().MTaste(1).setPressed(false);
  ui().Zahl(2).setCaption("x");
  ui().MTBF(2).setVisible(false);
  ui().MPBF(3).setCaption("x");
  ui().Bezeichnung(3).setVisible(false);
  WerteAnzeigen(control);
  EXPECT_EQ(shown(), filled);
  // Row 1 is the marked one. Setting its key back to pressed is not enough; the key has to be
  // asked to redraw as well.
  EXPECT_TRUE(ui().MTaste(1).refreshAsked());
  EXPECT_TRUE(tp.reports.calls.empty());
}

// The same for rows whose figures change: the mark key and the visibility that the last fill left
// are not written again, but what anyone else wrote to them is.
TEST_F(ValueDisplay, ARowWithNewFiguresRestoresWhatWasWrittenFromOutside) {
  load(3, numbered({5, 9, 17}), 3);
  view().NumberOfTags = 1;
  for (int k = 0; k < 2; ++k) WerteAnzeigen(control);
  // Loads the same three faults with another count, which alters Zahl, MTBF and MPBF but neither
  // the marks nor which labels are visible.
  const auto withCounts = [&](int count) {
    Rows rows = numbered({5, 9, 17});
    for (std::vector<Value>& r : rows) r[2] = num(count);
    load(3, rows, 3);
  };
  withCounts(4);
  ui().journal.clear();
  WerteAnzeigen(control);
  for (const forms::Write& w : ui().journal.writes()) {
    EXPECT_NE(w.element, "MTaste") << w.index << " " << w.property;
    EXPECT_NE(w.property, "Visible") << w.element << " " << w.index;
  }
  const std::vector<std::string> filled = shown();

  // New figures and outside writes come together here, so the update takes the path for changed
  // rows and has to repair the elements on the way.
  withCounts(5);
  ui().MTaste(1).setPressed(false);
  ui().MTaste(2).setVisible(false);
  ui().MTBF(2).setVisible(false);
  ui().Bezeichnung(3).setVisible(false);
  ui().Zeit(3).setVisible(false);
  WerteAnzeigen(control);
  // Back to a count of 4, since the snapshot to compare with was taken with that count.
  withCounts(4);
  WerteAnzeigen(control);
  EXPECT_EQ(shown(), filled);
  EXPECT_TRUE(ui().MTaste(1).refreshAsked());
  // Checked apart from the snapshot, which holds only the pressed state of the mark keys.
  EXPECT_TRUE(ui().MTaste(2).visible());
  EXPECT_TRUE(tp.reports.calls.empty());
}

// Rows left as filled still write their designations, each the text of its fault.
TEST_F(ValueDisplay, RowsLeftAsFilledWriteTheirDesignations) {
  load(3, numbered({5, 9, 17}), 3);
  for (int k = 0; k < 3; ++k) WerteAnzeigen(control);
  ui().journal.clear();
  WerteAnzeigen(control);
  const std::vector<forms::Write>& writes = ui().journal.writes();
  // Exactly one write for each row, in row order, although the captions already hold these very
  // texts.
  ASSERT_EQ(writes.size(), 3u);
  const char* const texts[] = {"Alarms text 5", "Alarms text 9", "Alarms text 17"};
  for (std::size_t k = 0; k < writes.size(); ++k) {
    EXPECT_EQ(writes[k].element, "Bezeichnung");
    EXPECT_EQ(writes[k].index, static_cast<std::int16_t>(k + 1));
    EXPECT_EQ(writes[k].property, "Caption");
    EXPECT_EQ(toText(writes[k].value), texts[k]);
  }
}

// A refusal that begins after a row was left as filled is reported on every update, as it would
// be without anything kept.
TEST_F(ValueDisplay, ARefusedCaptionIsReportedEvenForARowLeftAsFilled) {
  load(3, numbered({5}), 1);
  for (int k = 0; k < 3; ++k) WerteAnzeigen(control);
  test::refuse(ui().Zahl(1), "Caption");
  // The callable is a complete update and the result is the number of reports one update makes.
  const std::size_t once = tp.reports.reportedOnEachRun([&] { WerteAnzeigen(control); });
  control.keptRows = KeptRows{};
  WerteAnzeigen(control);
  // The fresh update after the reset must add as many reports as each update before it; a total of
  // three times that number covers the runs with kept rows and the one without.
  EXPECT_EQ(tp.reports.calls.size(), 3 * once);
}

// The mode selects the first part of the key. A mode without one, such as 4, gives an empty key
// instead of a partial one, and a negative number keeps its sign.
TEST(DesignationKey, ModePrefixMachineAndNumber) {
  test::TestPlatform tp;
  Process process(tp.platform);
  Control c(process);
  c.view.MachinePrefix = "P";
  c.view.Modus = 2;
  EXPECT_EQ(designationKey(c, 17), "Warnings.P.17");
  c.view.Modus = 3;
  EXPECT_EQ(designationKey(c, -4), "Rejects.P.-4");
  c.view.Modus = 4;
  EXPECT_EQ(designationKey(c, 17), "");
}

// One key made after another follows each change of mode and machine prefix.
TEST(DesignationKey, OneBufferFollowsModeAndMachine) {
  // One object is used for the whole list, so leftovers of the previous key would show. The order
  // of the cases is part of the test: 17 is followed by the shorter 5, M1 by M12, which begins
  // with the same characters, and the empty key of mode 4 by a mode that needs a full key again.
  DesignationKey key;
  const struct {
    std::int16_t modus;
    const char* machine;
    // Not limited to whole numbers: 1.5 keeps its fraction, 123456 is written without grouping and
    // 1e20 appears as 1E+20.
    double number;
    const char* expected;
  } cases[] = {
      {1, "M1", 17, "Alarms.M1.17"},
      {1, "M1", 5, "Alarms.M1.5"},
      {1, "M12", 5, "Alarms.M12.5"},
      {2, "M12", 250, "Warnings.M12.250"},
      {4, "M12", 5, ""},
      {3, "", 1.5, "Rejects..1.5"},
      {3, "M1", 123456, "Rejects.M1.123456"},
      {1, "M1", 1e20, "Alarms.M1.1E+20"},
  };
  for (const auto& k : cases) EXPECT_EQ(key.of(k.modus, k.machine, k.number), k.expected) << k.expected;
}

}  // namespace
}  // namespace qmv
