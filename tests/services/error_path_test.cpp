/*
 * Checks how a failure becomes a report: the text it carries, when the reporter is created, closed
 * and counted, and how a Procedure catches what a step throws, reports it and lets the next step
 * run. The fixture builds its ErrorPath from the factory of a ReportLog, so a failure travels from
 * the step through the ErrorPath into log.calls, where the tests read it back. The fixtures for
 * guarded steps and counted loops derive from that one and use its log in the same way.
 */
#include "services/error_path.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace qmv {
namespace {

using test::ReportLog;

class ErrorPathTest : public ::testing::Test {
 protected:
  // Declared before errors, which is built from this log's factory; members are destroyed in
  // reverse order, so the log also outlives the ErrorPath.
  ReportLog log;
  ErrorPath errors{log.factory()};
};

TEST_F(ErrorPathTest, ReportTextCarriesTheFieldsAndTheProcedureName) {
  EXPECT_EQ(errors.reportText("HoleDaten"), "###U:### ###B:false### ###F:0###HoleDaten");
  errors.ReportUser = "op";
  // -1 comes out as the word true, while the number below keeps its sign: -42 gives F:-42. The
  // procedure name follows the last marker with nothing between.
  errors.ReportFlag = -1;
  errors.ReportNumber = -42;
  EXPECT_EQ(errors.reportText("IniLesen"), "###U:op### ###B:true### ###F:-42###IniLesen");
}

TEST_F(ErrorPathTest, FirstReportCreatesTheReporterAndIsFlaggedFirst) {
  EXPECT_FALSE(errors.hasReporter());
  errors.ErrMessage(6, "Overflow", "QMV_VazezeDur", "HoleDaten");
  errors.ErrMessage(9, "Subscript out of range", "KawoLib", "WerteSortieren # ");

  // Ends the test here if a report is missing, since calls[0] and calls[1] are read below.
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.created, 1);
  EXPECT_EQ(errors.ReportCount(), 2);
  const test::ReportCall& first = log.calls[0];
  EXPECT_EQ(first.number, 6);
  EXPECT_EQ(first.description, "Overflow");
  EXPECT_EQ(first.source, "QMV_VazezeDur");
  EXPECT_EQ(first.text, "###U:### ###B:false### ###F:0###HoleDaten");
  EXPECT_TRUE(first.first);
  EXPECT_EQ(log.calls[1].source, "KawoLib");
  EXPECT_EQ(log.calls[1].text, "###U:### ###B:false### ###F:0###WerteSortieren # ");
  EXPECT_FALSE(log.calls[1].first);
}

TEST_F(ErrorPathTest, CloseCallsCloseMeOnlyAfterReports) {
  errors.closeReporter();
  // No report has been made yet, so there is no reporter whose CloseMe could be called.
  EXPECT_EQ(log.closed, 0);

  errors.ErrMessage(6, "Overflow", "QMV_VazezeDur", "HoleDaten");
  errors.closeReporter();
  EXPECT_EQ(log.closed, 1);
  EXPECT_FALSE(errors.hasReporter());

  // A second shut-down finds no reporter left; a report after it is lost and counts nothing.
  errors.closeReporter();
  EXPECT_EQ(log.closed, 1);
  errors.ErrMessage(6, "Overflow", "QMV_VazezeDur", "UserControl_Terminate");
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(errors.ReportCount(), 1);
  // The late report does not go back to the factory: closing is final for this ErrorPath.
  EXPECT_EQ(log.created, 1);
}

TEST_F(ErrorPathTest, AReporterThatCannotBeCreatedLosesTheReportAndIsTriedAgain) {
  log.failCreate = true;
  EXPECT_NO_THROW(errors.ErrMessage(6, "Overflow", "QMV_VazezeDur", "HoleDaten"));
  EXPECT_EQ(errors.ReportCount(), 0);
  EXPECT_FALSE(errors.hasReporter());
  errors.closeReporter();
  EXPECT_EQ(log.closed, 0);

  log.failCreate = false;
  errors.ErrMessage(13, "Type mismatch", "QMV_VazezeDur", "IniLesen");
  ASSERT_EQ(log.calls.size(), 1u);
  // The lost report did not use up the first flag: number 13 is the first one delivered, so it
  // carries true and takes the count from 0 to 1.
  EXPECT_TRUE(log.calls[0].first);
  EXPECT_EQ(errors.ReportCount(), 1);
}

TEST(ErrorPath, AReporterThatRefusesTheCallLosesTheReport) {
  struct Refusing : Reporter {
    // Throws an int and not a std::exception, so ErrMessage must catch everything to keep the
    // failure from its caller. The refused call is not counted.
    void ErrMessage(double&, std::string&, std::string&, const std::string&, bool) override { throw 42; }
    void CloseMe() override {}
  };
  ErrorPath errors([] { return std::make_unique<Refusing>(); });
  EXPECT_NO_THROW(errors.ErrMessage(6, "Overflow", "QMV_VazezeDur", "HoleDaten"));
  EXPECT_EQ(errors.ReportCount(), 0);

  ErrorPath none;  // no factory at all
  EXPECT_NO_THROW(none.ErrMessage(6, "Overflow", "QMV_VazezeDur", "HoleDaten"));
  EXPECT_EQ(none.ReportCount(), 0);
}

// After a flood the count stays at its end, and a report still reaches the reporter: a failed save
// after a bad sheet's thousands of reports is not lost.
TEST_F(ErrorPathTest, AFullReportCounterStaysAndTheReportStillReachesTheReporter) {
  // 32767 is the highest signed 16-bit value. The loop brings the count exactly there, so the
  // report made below would need 32768.
  for (int i = 0; i < 32767; ++i) errors.ErrMessage(6, "Overflow", "QMV_VazezeDur", "HoleDaten");
  ASSERT_EQ(errors.ReportCount(), 32767);
  // Emptied so that calls[0] below is the report made while the counter is full.
  log.calls.clear();

  Procedure p(errors, "WerteAnzeigen");
  bool nextRan = false;
  p.step([] { throw Fault::subscript(); });
  p.step([&] { nextRan = true; });
  EXPECT_TRUE(nextRan);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].description, "Subscript out of range");
  EXPECT_FALSE(log.calls[0].first);
  EXPECT_EQ(errors.ReportCount(), 32767);
}

// Two controls on one process share the reporter and the count: the first report of the second
// control is not the first of the process.
TEST(ErrorPathShared, SecondControlsFirstReportIsNotFirst) {
  test::TestPlatform tp;
  Process process(tp.platform);
  Control one(process), two(process);
  // The Procedure is a temporary that lives for this statement only; the overflow is thrown inside
  // step and therefore reported under the name given here.
  Procedure(one.process.errors, "HoleDaten").step([] { throw Fault::overflow(); });
  Procedure(two.process.errors, "IniLesen").step([] { throw Fault::overflow(); });
  ASSERT_EQ(tp.reports.calls.size(), 2u);
  EXPECT_TRUE(tp.reports.calls[0].first);
  EXPECT_FALSE(tp.reports.calls[1].first);
  EXPECT_EQ(tp.reports.created, 1);
  EXPECT_EQ(tp.reports.procedures(), (std::vector<std::string>{"HoleDaten", "IniLesen"}));
}

// --- the procedure guard ------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*fail)();
  double number;
  const char* description;
  const char* source;
};

class GuardedStep : public ErrorPathTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GuardedStep, ReportsOnceAndRunsTheNextStep) {
  const FailureCase& c = GetParam();
  Procedure p(errors, "HoleDaten");
  std::vector<int> ran;
  EXPECT_TRUE(p.step([&] { ran.push_back(1); }));
  // A step ends where it fails: the exception leaves the lambda before 99 is stored, step reports
  // it and returns false, and the next step still runs.
  EXPECT_FALSE(p.step([&] {
    c.fail();
    ran.push_back(99);
  }));
  EXPECT_TRUE(p.step([&] { ran.push_back(3); }));

  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].number, c.number);
  EXPECT_EQ(log.calls[0].description, c.description);
  EXPECT_EQ(log.calls[0].source, c.source);
  EXPECT_EQ(log.calls[0].text, "###U:### ###B:false### ###F:0###HoleDaten");
}

// A Fault without a source gets the default one, and a Fault with its own keeps it. Exceptions of
// other kinds become number 5: a standard exception brings its what() text as the description,
// while a thrown 7 has none and gives "Unknown failure".
const FailureCase kFailures[] = {
    {"fault", [] { throw Fault::overflow(); }, 6, "Overflow", "QMV_VazezeDur"},
    {"fault_with_source", [] { throw Fault(438, "refused", "TovinKey"); }, 438, "refused", "TovinKey"},
    {"standard_exception", [] { throw std::out_of_range("vector index"); }, 5, "vector index",
     "QMV_VazezeDur"},
    {"other_exception", [] { throw 7; }, 5, "Unknown failure", "QMV_VazezeDur"},
};
INSTANTIATE_TEST_SUITE_P(Failures, GuardedStep, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A condition that throws is reported once and then taken as true, so the branch behind it is
// entered. A condition that returns is not reported, and a non-zero number such as -1 counts as
// true.
TEST_F(ErrorPathTest, AFailingTestCountsAsHeld) {
  Procedure p(errors, "FehlerAnzeigen");
  EXPECT_TRUE(p.test([]() -> bool { throw Fault::typeMismatch(); }));
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_FALSE(p.test([] { return false; }));
  EXPECT_TRUE(p.test([] { return -1; }));  // a 16-bit True
  EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(ErrorPathTest, AssignKeepsTheTargetWhenTheValueFails) {
  Procedure p(errors, "IniLesen");
  std::int16_t zoom = 60;
  p.assign(zoom, []() -> std::int16_t { throw Fault::overflow(); });
  EXPECT_EQ(zoom, 60);
  // A half is rounded to the even neighbour, so 120.5 gives 120 and not 121.
  p.assign(zoom, [] { return toInt16(Value::dbl(120.5)); });
  EXPECT_EQ(zoom, 120);
  EXPECT_EQ(log.calls.size(), 1u);
}

// --- counted loops ------------------------------------------------------------------------------

class LoopTest : public ErrorPathTest {
 protected:
  // Runs the loop, then the step after it; returns the counters the body saw.
  template <class... Args>
  std::vector<int> run(Args&&... args) {
    // The arguments go on to Procedure::loop as they are, so this one helper serves first and last
    // bound, an added step, or a callable that returns both bounds.
    Procedure p(errors, "WerteAnzeigen");
    std::vector<int> seen;
    p.loop(std::forward<Args>(args)..., [&](std::int16_t i) { seen.push_back(i); });
    p.step([&] { afterLoop = true; });
    return seen;
  }
  // Set by the step behind the loop. It stays set for the rest of the test, as run does not clear
  // it.
  bool afterLoop = false;
};

TEST_F(LoopTest, CountsFromFirstToLastBound) {
  EXPECT_EQ(run(1, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(run(3, 1, -1), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(run(0, 6, 3), (std::vector<int>{0, 3, 6}));
  // With the default step of 1 a first bound above the last means no pass at all, unlike a head
  // that fails, which gives one.
  EXPECT_TRUE(run(1, 0).empty());
  EXPECT_TRUE(afterLoop);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(LoopTest, ACounterThatOverflowsOnItsAdvanceEndsTheLoop) {
  // The body still runs for 32767. The advance to 32768 then does not fit the counter, which is
  // reported as an overflow and ends the loop.
  EXPECT_EQ(run(32766, 32767), (std::vector<int>{32766, 32767}));
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].number, 6);
  EXPECT_EQ(log.calls[0].description, "Overflow");
  EXPECT_TRUE(afterLoop);

  // The same at the lower end: after -32768 the step of -1 would need -32769.
  EXPECT_EQ(run(-32767, -32768, -1), (std::vector<int>{-32767, -32768}));
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(LoopTest, BoundsThatCannotBeComputedRunTheBodyOnce) {
  const auto failing = [] {
    throw Fault::overflow();
    // Not reached, but it gives the lambda its return type, from which the loop knows that it
    // yields a pair of bounds.
    return std::pair<int, int>(1, 19);
  };
  // The failing head is reported and control goes on into the body, which sees the counter at 0;
  // after that one pass the loop ends without a second report.
  EXPECT_EQ(run(failing), (std::vector<int>{0}));
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_TRUE(afterLoop);

  // A bound beyond the 16-bit counter fails at the head as well, and so does a zero step.
  EXPECT_EQ(run(1, 40000), (std::vector<int>{0}));
  EXPECT_EQ(run(1, 3, 0), (std::vector<int>{0}));
  EXPECT_EQ(log.calls.size(), 3u);
  // Index 2 is the zero step, after the failing callable and the bound of 40000.
  EXPECT_EQ(log.calls[2].description, "Invalid procedure call or argument");
}

TEST_F(LoopTest, BoundsOfOtherTypesConvertAsTheCounter) {
  // Bounds are rounded half to even before counting: 0.5 becomes 0 and 2.5 becomes 2, so the body
  // sees 0, 1, 2. Text that reads as a number converts too, while "x" fails the head with number
  // 13.
  EXPECT_EQ(run([] { return std::pair<double, double>(0.5, 2.5); }), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(run([] { return std::pair<Value, Value>(Value::text("2"), Value::i32(3)); }),
            (std::vector<int>{2, 3}));
  EXPECT_EQ(run([] { return std::pair<Value, Value>(Value::text("x"), Value::i32(3)); }),
            (std::vector<int>{0}));
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].number, 13);
}

TEST_F(LoopTest, ABodyThatReturnsFalseExitsWithoutAReport) {
  Procedure p(errors, "WerteSortieren # ");
  std::vector<int> seen;
  p.loop(32765, 32767, [&](std::int16_t i) {
    seen.push_back(i);
    // False at 32767 leaves the loop before the counter is advanced, so the overflow that a full
    // run up to this bound reports does not arise.
    return i < 32767;
  });
  EXPECT_EQ(seen, (std::vector<int>{32765, 32766, 32767}));
  EXPECT_TRUE(log.calls.empty());
}

}  // namespace
}  // namespace qmv
