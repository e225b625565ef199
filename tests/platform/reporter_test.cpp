/*
 * Drives a LogReporter through ErrMessage and CloseMe on a temporary folder, then reads the log
 * back as text. The tests pin the line format, the folding of equal reports in a row into one line
 * and a count, and the rotation by size. CloseMe comes before the reading where the closing line
 * is expected; the rotation test reads while the reporter is still open.
 */
#include "platform/reporter.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace qmv {
namespace {

TEST(LogReporter, AppendsOneLinePerReportWithItsFieldsAndCreatesTheFolder) {
  test::TempDir dir;
  LogReporter reporter(dir.path() / "log" / "qmv.log", false);
  double number = 53;
  std::string description = "File not found", source = "QMV_VazezeDur";
  reporter.ErrMessage(number, description, source, "Text###HoleDaten", true);
  number = 6;
  description = "Overflow";
  reporter.ErrMessage(number, description, source, "Text###WerteSortieren", false);
  reporter.CloseMe();

  std::istringstream log(dir.read("log/qmv.log"));
  std::string line;
  // Only the shape of the time is matched, since its value differs from run to run.
  const std::string stamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_TRUE(std::regex_match(line, std::regex(stamp + R"( \| 53 \| File not found \| QMV_VazezeDur \| )"
                                                        R"(Text###HoleDaten \| first)")))
      << line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_TRUE(std::regex_match(line, std::regex(stamp + R"( \| 6 \| Overflow \| QMV_VazezeDur \| )"
                                                        R"(Text###WerteSortieren \| next)")))
      << line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_TRUE(std::regex_match(line, std::regex(stamp + R"( \| reporter closed)"))) << line;
  EXPECT_FALSE(std::getline(log, line));
}

// Cuts the time stamp, up to and including the first " | ", so that whole logs can be compared;
// each line must contain that separator.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(" | ") + 3));
  return out;
}

// A flood of one report is one line and a count; the next distinct report is written at once.
TEST(LogReporter, RepeatedReportsAreCountedAndADistinctOneStillArrives) {
  test::TempDir dir;
  LogReporter reporter(dir.path() / "qmv.log", false);
  double bad = 13, save = 75;
  std::string mismatch = "Type mismatch",
              access = "Path/File access error: c:\\TovinPresets.ini (No space left on device)",
              source = "QMV_VazezeDur";
  // The last argument is true only for k = 0, yet all 813 calls fold together: one line marked
  // "first" and a count of 812.
  for (int k = 0; k < 813; ++k) reporter.ErrMessage(bad, mismatch, source, "###HoleDaten", k == 0);
  reporter.ErrMessage(save, access, source, "###IniSchreiben", false);
  reporter.ErrMessage(bad, mismatch, source, "###HoleDaten", false);
  // No distinct report follows this repeat, yet its count of 1 must stand before the closing line.
  reporter.ErrMessage(bad, mismatch, source, "###HoleDaten", false);
  reporter.CloseMe();
  EXPECT_EQ(linesOf(dir.read("qmv.log")),
            (std::vector<std::string>{"13 | Type mismatch | QMV_VazezeDur | ###HoleDaten | first",
                                      "... and 812 more times",
                                      "75 | " + access + " | QMV_VazezeDur | ###IniSchreiben | next",
                                      "13 | Type mismatch | QMV_VazezeDur | ###HoleDaten | next",
                                      "... and 1 more times", "reporter closed"}));
}

// Past its size the log moves on to ".1", ".2", ".3"; the oldest goes.
TEST(LogReporter, TheLogIsCappedAndRotated) {
  test::TempDir dir;
  const auto log = dir.path() / "qmv.log";
  LogReporter reporter(log, false, 200);
  double n = 6;
  std::string description = "Overflow", source = "QMV_VazezeDur";
  // The number in the text keeps the reports distinct, so none fold. A line takes 71 or 72 bytes,
  // so a file of 200 bytes holds two, and 40 reports need far more than the four files kept.
  for (int k = 0; k < 40; ++k)
    reporter.ErrMessage(n, description, source, "###Report" + std::to_string(k), false);
  for (const char* kept : {"", ".1", ".2", ".3"}) {
    SCOPED_TRACE(kept);
    ASSERT_TRUE(std::filesystem::exists(log.string() + kept));
    EXPECT_LE(std::filesystem::file_size(log.string() + kept), 200u);
  }
  EXPECT_FALSE(std::filesystem::exists(log.string() + ".4"));
  EXPECT_NE(dir.read("qmv.log").find("###Report39"), std::string::npos);  // the newest is kept
}

}  // namespace
}  // namespace qmv
