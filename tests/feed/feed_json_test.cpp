/*
 * Pins down the exact text of the JSON feed and the topics it is published under. A FeedTable is
 * filled by hand and feedJson's output compared as a string, so the order of the keys counts too;
 * string escaping and topic levels are checked separately.
 */
#include "feed/feed_json.h"

#include <gtest/gtest.h>

namespace qmv::feed {
namespace {

// Both texts are std::string because one case holds a zero byte, which would end a C string early;
// such cases give their length explicitly.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string json;
};

// clang-format off
const EscapeCase kEscapes[] = {
    {"plain",        "Motor 3",                 "\"Motor 3\""},
    {"quote",        "Klappe \"A\"",            "\"Klappe \\\"A\\\"\""},
    {"backslash",    "C:\\Daten",               "\"C:\\\\Daten\""},
    {"lineBreaks",   "a\r\nb\tc",               "\"a\\r\\nb\\tc\""},
    {"control",      std::string("x\x01y\x1f\x7f", 5), "\"x\\u0001y\\u001f\\u007f\""},
    {"nul",          std::string("a\0b", 3),    "\"a\\u0000b\""},
    {"utf8",         "Türschütz 😀",            "\"Türschütz 😀\""},
    {"latin1",       "T\xfcr",                  "\"T\xEF\xBF\xBDr\""},
    {"truncated",    "ab\xE2\x82",              "\"ab\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"overlong",     "\xC0\xAF",                "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"surrogate",    "\xED\xA0\x80",            "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
};
// clang-format on

class JsonStringTest : public ::testing::TestWithParam<EscapeCase> {};

// Valid UTF-8 passes unchanged, while bytes that do not decode become U+FFFD one by one: the
// cut-off pair E2 82 gives two replacement characters, the encoded surrogate ED A0 80 three.
TEST_P(JsonStringTest, EscapesEveryText) { EXPECT_EQ(jsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(Texts, JsonStringTest, ::testing::ValuesIn(kEscapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds an alarm entry with fixed texts. Only number, designation, days and mark vary, so the
// duration text stays "01:00:00" even for 0 days, which shows that "seconds" is computed from the
// value and not from the text. The MPBF is left unset and comes out as null.
EntryFigures alarm(const std::string& number, const std::string& designation, double days, bool marked) {
  EntryFigures f;
  f.number = number;
  f.designation = designation;
  f.hasSecond = true;
  f.secondIsDuration = true;
  f.second = "01:00:00";
  f.secondValue = days;
  f.hasCount = true;
  f.count = "4";
  f.hasMtbf = true;
  f.mtbf = "12.5";
  f.marked = marked;
  return f;
}

TEST(FeedJson, AlarmTableHoldsShiftAndEveryEntryWithItsFigures) {
  FeedTable t;
  t.machine = "M1";
  t.shift = {1, "2026-12-25", "06:00:00", "14:00:00"};
  t.rows.valid = true;
  t.rows.modus = 1;
  t.rows.source = "QMV_M1_1d";
  t.rows.hasSecond = t.rows.secondIsDuration = t.rows.hasMtbf = true;
  // 1 / 24 of a day is 3600 seconds in the output.
  t.rows.entries = {alarm("7", "Tür \"offen\"", 1.0 / 24, true), alarm("12", "Druck", 0, false)};
  EXPECT_EQ(
      feedJson(t),
      "{\"machine\":\"M1\",\"mode\":\"alarms\",\"modeNumber\":1,\"shift\":1,\"date\":\"2026-12-25\","
      "\"start\":\"06:00:00\",\"end\":\"14:00:00\",\"valid\":true,\"source\":\"QMV_M1_1d\",\"entries\":["
      "{\"number\":\"7\",\"designation\":\"Tür \\\"offen\\\"\",\"duration\":\"01:00:00\",\"seconds\":3600,"
      "\"count\":\"4\",\"mtbf\":\"12.5\",\"mpbf\":null,\"marked\":true},"
      "{\"number\":\"12\",\"designation\":\"Druck\",\"duration\":\"01:00:00\",\"seconds\":0,"
      "\"count\":\"4\",\"mtbf\":\"12.5\",\"mpbf\":null,\"marked\":false}]}");
}

TEST(FeedJson, RejectsWithCounterAndAnInvalidShiftUseNulls) {
  FeedTable t;
  t.machine = "Linie/2";
  // The shift keeps its defaults, so the number 1 is written while date, start and end become
  // null.
  t.rows.valid = true;
  t.rows.modus = 3;
  // Without secondIsDuration the second figure goes out as "counter", and no "duration" or
  // "seconds" appears; the MTBF and MPBF keys are missing altogether, not null.
  t.rows.hasSecond = true;
  EntryFigures f;
  f.number = "3";
  f.count = "10";
  f.second = "2";
  t.rows.entries = {f};
  EXPECT_EQ(feedJson(t),
            "{\"machine\":\"Linie/2\",\"mode\":\"rejects\",\"modeNumber\":3,\"shift\":1,\"date\":null,"
            "\"start\":null,\"end\":null,\"valid\":true,\"source\":\"\",\"entries\":["
            "{\"number\":\"3\",\"designation\":\"\",\"count\":\"10\",\"counter\":\"2\",\"marked\":false}]}");
}

TEST(FeedJson, InvalidDataHaveNoEntries) {
  FeedTable t;
  t.machine = "M1";
  // The validity flag is left at its default, which must read as invalid; the entries are then an
  // empty array, not a missing key.
  t.rows.modus = 2;
  const std::string json = feedJson(t);
  EXPECT_NE(json.find("\"mode\":\"warnings\""), std::string::npos);
  EXPECT_NE(json.find("\"valid\":false"), std::string::npos);
  EXPECT_NE(json.find("\"entries\":[]"), std::string::npos);
}

TEST(FeedTopics, MachineIsOneLevelWithoutWildcards) {
  EXPECT_EQ(tableTopic("qmv", "M1", 1), "qmv/M1/alarms");
  // The prefix may span several levels, so its slash stays.
  EXPECT_EQ(tableTopic("plant/qmv", "M1", 2), "plant/qmv/M1/warnings");
  EXPECT_EQ(tableTopic("qmv", "M1", 3), "qmv/M1/rejects");
  // In MQTT a slash separates levels, and + and # are wildcards that a published topic may not
  // contain; each becomes an underscore, which keeps the machine on one level.
  EXPECT_EQ(stateTopic("qmv", "a/b+c#"), "qmv/a_b_c_/state");
  // An empty name still fills its level, so the topic keeps its number of levels.
  EXPECT_EQ(topicLevel(""), "_");
  // MQTT forbids the null character in topics, so it is replaced as well.
  EXPECT_EQ(topicLevel(std::string("x\0y", 3)), "x_y");
}

}  // namespace
}  // namespace qmv::feed
