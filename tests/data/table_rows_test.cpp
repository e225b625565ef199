/*
 * Compares the rows that tableRows computes for a whole fault table with what the screen shows
 * page by page. The fixture fills the fake data object's results, HoleDaten fetches them into the
 * view, and both tableRows and WerteAnzeigen then work from that view. The last test skips the
 * fetch and writes the view's table itself to see how mode and reject counter choose the columns.
 */
#include "data/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/fetch.h"
#include "support/fake_platform.h"
#include "table/value_display.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;

// A fetched table of 30 alarms, of which 24 carry values, and two marks: one of a fault with
// values far down, one of a fault without any.
struct TableRowsTest : test::ControlFixture {
  TableRowsTest() {
    view().DatenQmv = tp.data.create();
    log = tp.data.logs.at(0);
    view().Modus = 1;
    view().NumberOfAlarms = 30;
    view().Zoom = 60;
    view().MachinePrefix = "M1";
    view().Topic = "QMV_M1";
    view().SelectedShift = 1;
    tp.variables.define("Ch1.M1_T_zyk_fehler<.mM1_erstwert_bde>", Value::i16(0));
    std::vector<std::vector<Value>> rows;
    for (int n = 1; n <= 30; ++n) {
      // Numbers 25..30 carry no values; the others count down, each a minute and a half per count.
      const bool values = n <= 24;
      // The columns are number, duration in days and count. Fault 20 has 25 - 20 = 5 counts and 5
      // * 1.5 = 7.5 minutes, stored as 7.5 / 1440 days and shown as "00:07:30".
      rows.push_back({num(n), num(values ? (25 - n) * 1.5 / 1440 : 0), num(values ? 25 - n : 0)});
      tp.texts.add("de", "Alarms.M1." + std::to_string(n), "Alarm " + std::to_string(n));
    }
    log->results[0] = makeTable(3, rows);
    // A run time of 0.25 days, which is 360 minutes; together with the 7200 below it is divided by
    // a fault's count to give the MTBF and MPBF.
    log->results[1] = makeTable(1, {{num(0.25)}});
    log->results[2] = makeTable(1, {{num(7200)}});
    view().NumberOfTags = 2;
    // Mark 20 lies among the faults with values, mark 28 among those without, so the second one
    // gets a row only because it is marked.
    view().Tag(0) = 20;
    view().Tag(1) = 28;
  }
  std::shared_ptr<test::FakeDataObject::Log> log;
};

TEST_F(TableRowsTest, EveryEntryInTheOrderOfTheRowsWithTheirFigures) {
  HoleDaten(control);
  ASSERT_EQ(view().EntryCount, 25);  // 24 with values and the mark without
  const TableRows rows = tableRows(control);
  ASSERT_TRUE(rows.valid);
  EXPECT_EQ(rows.source, "QMV_M1_1d");
  EXPECT_TRUE(rows.hasSecond && rows.secondIsDuration && rows.hasMtbf);
  ASSERT_EQ(rows.entries.size(), 25u);
  // Marked faults lead the list in the order of their marks; the unmarked ones follow from number
  // 1.
  EXPECT_EQ(rows.entries[0].number, "20");
  EXPECT_EQ(rows.entries[1].number, "28");
  EXPECT_EQ(rows.entries[1].count, "0");
  EXPECT_EQ(rows.entries[2].number, "1");
  EXPECT_TRUE(rows.entries[0].marked && rows.entries[1].marked);
  EXPECT_FALSE(rows.entries[2].marked);
  EXPECT_EQ(rows.entries[0].designation, "Alarm 20");
  EXPECT_EQ(rows.entries[0].second, "00:07:30");
  EXPECT_DOUBLE_EQ(rows.entries[0].secondValue, 7.5 / 1440);
  EXPECT_EQ(rows.entries[0].mtbf, "72");  // 360 minutes of run time over 5 faults
  // 7200 over the 5 faults of number 20.
  EXPECT_EQ(rows.entries[0].mpbf, "1440");

  // Each page of the screen's rows shows the same figures as the rows of its entries.
  for (std::int16_t offset : {0, 6}) {
    view().ScrollOffset = offset;
    WerteAnzeigen(control);
    for (int i = 1; i <= kRows; ++i) {
      // Screen row i shows entry offset + i - 1, so the largest offset plus kRows must not exceed
      // the 25 entries, or this index runs past the end.
      const EntryFigures& f = rows.entries[static_cast<std::size_t>(offset + i - 1)];
      EXPECT_EQ(ui().Nummer(i).caption(), f.number) << "row " << i;
      EXPECT_EQ(ui().Bezeichnung(i).caption(), f.designation) << "row " << i;
      EXPECT_EQ(ui().Zeit(i).caption(), f.second) << "row " << i;
      EXPECT_EQ(ui().Zahl(i).caption(), f.count) << "row " << i;
      EXPECT_EQ(ui().MTBF(i).caption(), f.mtbf) << "row " << i;
      EXPECT_EQ(ui().MPBF(i).caption(), f.mpbf) << "row " << i;
      EXPECT_EQ(ui().MTaste(i).pressed(), f.marked) << "row " << i;
    }
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(TableRowsTest, ACellThatCannotBeReadShowsAsOnScreenAndIsReported) {
  Table t = log->results[0];
  // The column comes first and the row second, both from 0. The text cannot be read as a duration.
  t.at(1, 0) = Value::text("later");  // the duration of fault 1
  log->results[0] = t;
  HoleDaten(control);
  // Drops anything reported during the fetch, so the report checked below belongs to tableRows.
  tp.reports.calls.clear();
  const TableRows rows = tableRows(control);
  ASSERT_TRUE(rows.valid);
  // Fault 1 stands third, behind the two marks. Its unreadable duration becomes zero and the row
  // itself stays.
  EXPECT_EQ(rows.entries[2].number, "1");
  EXPECT_EQ(rows.entries[2].second, "00:00:00");
  EXPECT_EQ(rows.entries[2].secondValue, 0);
  EXPECT_EQ(tp.reports.procedures(), std::vector<std::string>{"tableRows"});
}

TEST_F(TableRowsTest, InvalidDataGiveNoRows) {
  // Takes away the fault table's own result before the fetch, while the other two remain.
  log->results.erase(0);
  HoleDaten(control);
  const TableRows rows = tableRows(control);
  EXPECT_FALSE(rows.valid);
  EXPECT_TRUE(rows.entries.empty());
}

TEST_F(TableRowsTest, TheColumnsFollowTheMode) {
  struct Case {
    std::int16_t modus;
    Flag counter;
    bool second, duration, mtbf;
  };
  for (const Case& k : {Case{2, kFalse, true, true, false}, Case{3, kTrue, true, false, false},
                        Case{3, kFalse, false, false, false}}) {
    view().Modus = k.modus;
    view().WithRejectCounter = k.counter;
    view().DataInvalid = kFalse;
    // One row with different values in columns 1 and 2, so the checks below can tell which column
    // a figure came from.
    view().FaultTable = makeTable(3, {{num(4), num(7), num(2)}});
    view().EntryCount = 1;
    view().NumberOfTags = 0;
    const TableRows rows = tableRows(control);
    ASSERT_EQ(rows.entries.size(), 1u) << k.modus;
    EXPECT_EQ(rows.hasSecond, k.second) << k.modus;
    EXPECT_EQ(rows.secondIsDuration, k.duration) << k.modus;
    EXPECT_EQ(rows.hasMtbf, k.mtbf) << k.modus;
    // Mode 3 takes the count from column 1, the 7, and with the reject counter on shows column 2
    // as the second figure; mode 2 counts with column 2.
    EXPECT_EQ(rows.entries[0].count, k.modus == 3 ? "7" : "2") << k.modus;
    if (k.modus == 3 && k.counter) {
      EXPECT_EQ(rows.entries[0].second, "2");
    }
  }
}

}  // namespace
}  // namespace qmv
