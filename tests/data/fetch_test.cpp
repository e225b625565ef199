/*
 * Checks the way from a data event to the rows on screen. HoleDaten asks the statistics object for
 * the fault table and, in alarm mode, for run time and output count; it judges their shape and
 * leaves the verdict in DataInvalid. FehlerAnzeigen works from that flag and from the two shift
 * flags, emptying the rows or labels concerned. The fake data object answers request n with
 * results[n] of its log, fails where nothing is scripted, and notes the calls, so a test must
 * script its answers before it fetches.
 */
#include "data/fetch.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/by_name.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;
using Calls = std::vector<std::string>;

struct FetchTest : test::ControlFixture {
  FetchTest() {
    view().DatenQmv = tp.data.create();
    // The log can be taken only after create() has added it. The pointer is shared, so the log
    // outlives the object when a test resets or replaces DatenQmv.
    log = tp.data.logs.at(0);
    view().NumberOfAlarms = 4;
    view().NumberOfWarnings = 4;
    view().NumberOfRejects = 4;
    view().Zoom = 60;
    view().MachinePrefix = "M1";
    tp.variables.define("Ch1.M1_T_zyk_fehler<.mM1_erstwert_bde>", Value::i16(0));
  }
  // A table of `entries` entries whose fault numbers are 1, 2, ... and whose other fields are 1.
  static Table faults(int fields, int entries) {
    std::vector<std::vector<Value>> rows;
    // Three values are given for each entry whatever `fields` says; the field count passed to
    // makeTable is what varies the shape under test.
    for (int e = 0; e < entries; ++e) rows.push_back({num(e + 1), num(1), num(1)});
    return makeTable(fields, rows);
  }
  static Table single(Value v) { return makeTable(1, {{v}}); }
  // Run time and output count, answers 1 and 2, each have to be a single filled cell to be
  // accepted.
  void validSingles() {
    log->results[1] = single(num(0.25));
    log->results[2] = single(num(10000));
  }
  // Modus picks alarms (1), warnings (2) or rejects (3). For rejects the counter also decides the
  // shape: three fields with it, two without.
  void setMode(int modus, bool counter = false, bool sort = false) {
    view().Modus = static_cast<std::int16_t>(modus);
    view().WithRejectCounter = flag(counter);
    view().Sort = flag(sort);
  }
  std::shared_ptr<test::FakeDataObject::Log> log;
};

// --- shape checks ---------------------------------------------------------------------------------

struct ShapeCase {
  const char* name;
  int modus;
  bool counter;
  std::function<Table()> table;  // nullptr: the request fails
  bool invalid;
};
// GoogleTest finds PrintTo through the namespace of its argument and uses it in failure messages;
// without it the case would be printed as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// The shape is right and only element (0, 0) has no value, which is enough to make the whole table
// invalid.
Table emptyFirst() {
  Table t = FetchTest::faults(3, 4);
  t.at(0, 0) = Value();
  return t;
}

// All sizes are 4, so tables of 3 and 5 entries bracket the one accepted count: it has to match
// exactly, not just be large enough.
const ShapeCase kShapeCases[] = {
    {"AlarmsValid", 1, false, [] { return FetchTest::faults(3, 4); }, false},
    {"AlarmsOneEntryShort", 1, false, [] { return FetchTest::faults(3, 3); }, true},
    {"AlarmsOneEntryTooMany", 1, false, [] { return FetchTest::faults(3, 5); }, true},
    {"AlarmsTwoFields", 1, false, [] { return FetchTest::faults(2, 4); }, true},
    {"AlarmsFourFields", 1, false, [] { return FetchTest::faults(4, 4); }, true},
    {"AlarmsFirstElementEmpty", 1, false, emptyFirst, true},
    {"AlarmsHoldsNothing", 1, false, [] { return Table(); }, true},
    {"AlarmsRequestFails", 1, false, nullptr, true},
    {"WarningsValid", 2, false, [] { return FetchTest::faults(3, 4); }, false},
    {"WarningsTwoFields", 2, false, [] { return FetchTest::faults(2, 4); }, true},
    {"WarningsFirstElementEmpty", 2, false, emptyFirst, true},
    {"RejectsCounterValid", 3, true, [] { return FetchTest::faults(3, 4); }, false},
    {"RejectsCounterTwoFields", 3, true, [] { return FetchTest::faults(2, 4); }, true},
    {"RejectsValid", 3, false, [] { return FetchTest::faults(2, 4); }, false},
    {"RejectsThreeFields", 3, false, [] { return FetchTest::faults(3, 4); }, true},
    {"RejectsOneEntryShort", 3, false, [] { return FetchTest::faults(2, 3); }, true},
};

struct Shapes : FetchTest, ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, InvalidShapesEmptyTheTableSilently) {
  const ShapeCase& k = GetParam();
  setMode(k.modus, k.counter);
  // In alarm mode the two single values can also make the data invalid, so they are made good here
  // and the table alone decides the outcome.
  validSingles();
  if (k.table) log->results[0] = k.table();
  view().DataInvalid = flag(!k.invalid);  // every fetch decides afresh
  // 7 is neither of the expected counts, 0 and 4, so both outcomes show that the fetch wrote
  // EntryCount itself.
  view().EntryCount = 7;

  HoleDaten(control);

  EXPECT_EQ(view().DataInvalid, flag(k.invalid));
  if (k.invalid) {
    EXPECT_EQ(view().EntryCount, 0);
    EXPECT_FALSE(ui().Nummer(1).visible());
    EXPECT_FALSE(ui().ZoomTaste(1).enabled());
    EXPECT_FALSE(ui().SortTaste(2).enabled());
  } else {
    EXPECT_EQ(view().EntryCount, 4);  // every entry has a value
    EXPECT_TRUE(ui().Nummer(1).visible());
    // ubound gives the highest index, not a count: four entries counted from 0 end at 3.
    EXPECT_EQ(view().FaultTable.ubound(2), 3);
  }
  EXPECT_TRUE(tp.host.messages.empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Fetch, Shapes, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FetchTest, NoAlarmTableCanPassWithSizeZero) {
  setMode(1);
  validSingles();
  view().NumberOfAlarms = 0;
  // The first table has one entry too many for a size of zero. The second runs from entry 0 to -1,
  // so it has none and its count agrees with the size, yet it has to be invalid too.
  for (const Table& t : {faults(3, 1), Table(0, 2, 0, -1)}) {
    log->results[0] = t;
    HoleDaten(control);
    EXPECT_EQ(view().DataInvalid, kTrue);
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(FetchTest, WithoutStatisticsObjectTheDataAreInvalid) {
  setMode(2);
  // A missing object counts as invalid data and not as an error, so nothing is reported.
  view().DatenQmv.reset();
  HoleDaten(control);
  EXPECT_EQ(view().DataInvalid, kTrue);
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(FetchTest, PreviousTableIsDiscardedBeforeTheRequest) {
  setMode(2);
  // These entries would be valid for warnings. If they outlived the failed request, the old table
  // could pass for an answer to the new one.
  view().FaultTable = faults(3, 4);
  HoleDaten(control);  // no result scripted: the request fails
  EXPECT_TRUE(view().FaultTable.holdsNothing());
  EXPECT_EQ(view().DataInvalid, kTrue);
}

// --- run time and output count --------------------------------------------------------------------

struct SingleCase {
  const char* name;
  bool tableValid;
  std::function<void(test::FakeDataObject::Log&)> script;  // on top of valid singles
  bool invalid;
  double runTime, outputCount;  // expected; the old values are 0.5 and 77
};
void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

// The checks run in sequence: the table, then the run time, then the output count. A bad run time
// therefore also keeps the output count at 77, although 10000 was there to be read.
const SingleCase kSingleCases[] = {
    {"BothValid", true, [](auto&) {}, false, 0.25, 10000},
    {"RunTimeEmpty", true, [](auto& l) { l.results[1] = FetchTest::single(Value()); }, true, 0.5, 77},
    {"RunTimeTwoCells", true,
     [](auto& l) {
       l.results[1] = makeTable(2, {{num(1), num(2)}});
     },
     true, 0.5, 77},
    {"RunTimeRefused", true, [](auto& l) { l.results.erase(1); }, true, 0.5, 77},
    {"RunTimeHoldsNothing", true, [](auto& l) { l.results[1] = Table(); }, true, 0.5, 77},
    // The run time is taken while the fetch is still valid; the output count's own failure
    // cannot take it back.
    {"OutputCountEmpty", true, [](auto& l) { l.results[2] = FetchTest::single(Value()); }, true, 0.25, 77},
    {"TableInvalid", false, [](auto&) {}, true, 0.5, 77},
};

struct Singles : FetchTest, ::testing::WithParamInterface<SingleCase> {};

TEST_P(Singles, ReplacedOnlyFromValidResults) {
  const SingleCase& k = GetParam();
  setMode(1);
  // The old values differ from the scripted 0.25 and 10000, so a value that was kept can be told
  // from one that was replaced.
  view().RunTime = num(0.5);
  view().OutputCount = num(77);
  // Three entries against NumberOfAlarms = 4 make the table invalid, and then neither single value
  // may be taken over.
  log->results[0] = faults(3, k.tableValid ? 4 : 3);
  validSingles();
  // Runs after validSingles, because the script spoils or removes one of the answers set there.
  k.script(*log);

  HoleDaten(control);

  EXPECT_EQ(view().DataInvalid, flag(k.invalid));
  EXPECT_EQ(view().RunTime, num(k.runTime));
  EXPECT_EQ(view().OutputCount, num(k.outputCount));
  EXPECT_TRUE(tp.reports.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Fetch, Singles, ::testing::ValuesIn(kSingleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- requests and order selectors -----------------------------------------------------------------

struct RequestCase {
  const char* name;
  int modus;
  bool counter, sort;
  // The log notes a request as its number followed by the order selector; the single values are
  // asked for with -1.
  Calls calls;
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// For alarms and warnings, Sort asks for order 1 and otherwise order 2. Rejects with counter turn
// this round, 2 with Sort and 1 without, and rejects without counter use 1 either way. Warnings
// send the same request twice.
const RequestCase kRequestCases[] = {
    {"AlarmsByDuration", 1, false, true, {"GetData 0 1", "GetData 1 -1", "GetData 2 -1"}},
    {"AlarmsByCount", 1, false, false, {"GetData 0 2", "GetData 1 -1", "GetData 2 -1"}},
    {"WarningsByDuration", 2, false, true, {"GetData 0 1", "GetData 0 1"}},
    {"WarningsByCount", 2, false, false, {"GetData 0 2", "GetData 0 2"}},
    {"RejectsCounterByCounter", 3, true, true, {"GetData 0 2"}},
    {"RejectsCounterByCount", 3, true, false, {"GetData 0 1"}},
    {"RejectsSortTrue", 3, false, true, {"GetData 0 1"}},
    {"RejectsSortFalse", 3, false, false, {"GetData 0 1"}},
    {"ModeOutside", 4, false, true, {}},
};

struct Requests : FetchTest, ::testing::WithParamInterface<RequestCase> {};

TEST_P(Requests, AskTheLibraryInTheModesOrder) {
  const RequestCase& k = GetParam();
  setMode(k.modus, k.counter, k.sort);
  // The table has to fit the mode, two fields for rejects without counter and three otherwise, or
  // the check for valid data below would fail.
  log->results[0] = faults(k.modus == 3 && !k.counter ? 2 : 3, 4);
  validSingles();
  HoleDaten(control);
  EXPECT_EQ(log->calls, k.calls);
  // Mode 4 sends no request, so only the empty call list is checked there.
  if (k.modus <= 3) {
    EXPECT_EQ(view().DataInvalid, kFalse);
  }
}

INSTANTIATE_TEST_SUITE_P(Fetch, Requests, ::testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FetchTest, WarningsKeepTheSecondAnswer) {
  // A library that answers the first request with the table it had before the change.
  struct TwoAnswers : datalib::DataObject {
    int asked = 0;
    void Open(const std::string&, std::int32_t, std::int32_t) override {}
    void Close() override {}
    void GetData(std::int32_t, Table& result, std::int32_t, std::int32_t, std::int32_t) override {
      // The first answer has three entries and would be invalid against NumberOfWarnings = 4. The
      // test passes only if the second answer, with four, replaces it before the shape is judged.
      result = FetchTest::faults(3, ++asked == 1 ? 3 : 4);
    }
  };
  setMode(2);
  view().DatenQmv = std::make_unique<TwoAnswers>();
  HoleDaten(control);
  EXPECT_EQ(view().DataInvalid, kFalse);
  EXPECT_EQ(view().FaultTable.ubound(2), 3);
}

TEST_F(FetchTest, OnNewDataFetches) {
  setMode(3, false);
  log->results[0] = faults(2, 4);
  // The event handler is called directly; the one request it logs is the one HoleDaten sends for
  // rejects without counter.
  DatenQmv_OnNewData(control);
  EXPECT_EQ(log->calls, Calls{"GetData 0 1"});
  EXPECT_EQ(view().DataInvalid, kFalse);
}

// --- FehlerAnzeigen -------------------------------------------------------------------------------

TEST_F(FetchTest, InvalidDataEmptyRowsKeysAndBand) {
  view().DataInvalid = kTrue;
  view().ScrollOffset = 5;
  view().EntryCount = 30;
  ui().ScrollBar.setPosition(6);
  ui().ScrollBar.setRange(30);
  const Flag unused = kFalse;
  // Drops the writes made by the setup above, so that the positions checked at the end count from
  // FehlerAnzeigen's first write.
  ui().journal.clear();

  FehlerAnzeigen(control, unused);

  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(ui().HinterGrund(k).visible()) << k;
  for (int i = 1; i <= kRows; ++i)
    for (forms::AnySet* set :
         ElementSets{&ui().MTaste, &ui().Nummer, &ui().Bezeichnung, &ui().Zeit, &ui().Zahl, &ui().BalkenZeit,
                     &ui().BalkenAnzahl, &ui().MTBF, &ui().MPBF})
      EXPECT_FALSE((*set)(i).visible()) << (*set)(i).name() << i;
  EXPECT_EQ(view().ScrollOffset, 0);
  EXPECT_EQ(view().EntryCount, 0);
  // The scroll bar counts from 1 while ScrollOffset counts from 0, so both mean the top of the
  // table.
  EXPECT_EQ(ui().ScrollBar.position(), 1);
  EXPECT_EQ(ui().ScrollBar.range(), 19);
  EXPECT_TRUE(ui().ScrollBar.refreshAsked());
  for (int k = 1; k <= 2; ++k) {
    EXPECT_FALSE(ui().ZoomTaste(k).enabled());
    EXPECT_TRUE(ui().ZoomTaste(k).refreshAsked());
    EXPECT_FALSE(ui().SortTaste(k).enabled());
    EXPECT_TRUE(ui().SortTaste(k).refreshAsked());
  }
  // The band first, then row by row in the row's own order.
  EXPECT_EQ(ui().journal.writes().at(7).element, "MTaste");
  // Writes 0 to 6 hide the seven HinterGrund elements, and the nine elements of row 1 follow at 7
  // to 15. A new element in the row or the band shifts these positions.
  EXPECT_EQ(ui().journal.writes().at(8).element, "Nummer");
  EXPECT_EQ(ui().journal.writes().at(15).element, "MPBF");
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(FetchTest, InvalidShiftDataChangeOnlyTheirLabel) {
  struct Case {
    bool date, time;
    std::vector<std::string> written;
  } cases[] = {
      {true, false, {"DatumAnzeige"}},
      {false, true, {"ZeitAnzeige"}},
      {true, true, {"DatumAnzeige", "ZeitAnzeige"}},
      {false, false, {}},
  };
  for (const Case& k : cases) {
    ui().journal.clear();
    // With a valid table the two shift flags alone decide what is written, and each flag touches
    // its own label only.
    view().DataInvalid = kFalse;
    view().ShiftDateInvalid = flag(k.date);
    view().ShiftTimeInvalid = flag(k.time);
    const Flag unused = kTrue;
    FehlerAnzeigen(control, unused);
    std::vector<std::string> written;
    // Every write is checked, not just the captions, so a change to a row or key would fail here
    // too; with both flags clear the journal has to stay empty.
    for (const forms::Write& w : ui().journal.writes()) {
      EXPECT_EQ(w.property, "Caption");
      EXPECT_EQ(w.value, Value::text("none"));
      written.push_back(w.element);
    }
    EXPECT_EQ(written, k.written);
  }
}

TEST_F(FetchTest, RefusedScrollBarIsReportedAndTheKeysStillGreyed) {
  view().DataInvalid = kTrue;
  test::refuse(ui().ScrollBar, "Range");
  const Flag unused = kFalse;
  FehlerAnzeigen(control, unused);
  // The refused Range gives one report and does not end the procedure: the refresh of the bar and
  // the greying of the keys still follow.
  EXPECT_EQ(tp.reports.procedures(), std::vector<std::string>{"FehlerAnzeigen"});
  EXPECT_TRUE(ui().ScrollBar.refreshAsked());
  EXPECT_FALSE(ui().SortTaste(2).enabled());
}

}  // namespace
}  // namespace qmv
