#include "platform/reporter.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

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

}  // namespace
}  // namespace qmv
