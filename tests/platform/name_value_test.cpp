/*
 * Feeds a table of small texts to forEachNameValue and compares the pairs its callback gets with
 * the expected list, so a lost, reordered or merged pair fails the case.
 */
#include "platform/name_value.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qmv {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ReadCase {
  const char* name;
  std::string_view text;
  bool skipByteOrderMark;
  Pairs expected;
};

class NameValueTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NameValueTest, GivesEachLineInFileOrder) {
  Pairs read;
  // The views are copied into strings here, so the comparison after the call does not depend on
  // how long they stay valid.
  forEachNameValue(GetParam().text, {.skipByteOrderMark = GetParam().skipByteOrderMark},
                   [&](std::string_view name, std::string_view value) { read.emplace_back(name, value); });
  EXPECT_EQ(read, GetParam().expected);
}

// In the carriage return case the second line ends in "\r\r\n": one "\r" goes with the line break,
// the other stays, which gives "2\r".
const ReadCase kReads[] = {
    {"SplitsAtTheFirstEquals", "k=a=b", false, {{"k", "a=b"}}},
    {"TrimsTheNameButNotTheValue", " \tk \t= v \t\n", false, {{"k", " v \t"}}},
    {"DropsOneCarriageReturn", "a=1\r\nb=2\r\r\nc=3", false, {{"a", "1"}, {"b", "2\r"}, {"c", "3"}}},
    {"SkipsBlankCommentAndMalformedLines",
     "\n \t\r\n  # c=1\nno equals\n \t=nameless\nk=#not a comment\n",
     false,
     {{"k", "#not a comment"}}},
    {"KeepsDuplicatesForTheCaller", "k=1\nk=2\n", false, {{"k", "1"}, {"k", "2"}}},
    {"ByteOrderMarkSkippedWhenAsked", "\xEF\xBB\xBFk=v\n", true, {{"k", "v"}}},
    {"ByteOrderMarkKeptOtherwise", "\xEF\xBB\xBFk=v\n", false, {{"\xEF\xBB\xBFk", "v"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, NameValueTest, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmv
