/*
 * Tests the command line's option table: parsing arguments, writing the usage and refusal texts,
 * and reading numbers and days. The entries of kOptions pair an option's description with an
 * action, and parse runs the actions on a Seen, whose list shows what was taken and in which
 * order. The usage tests only format descriptions, so one of them leaves the actions null.
 */
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>

namespace qmv::cli {
namespace {

// The target that parse passes to the actions. It keeps order and duplicates, so a repeated --tag
// shows up twice.
struct Seen {
  std::vector<std::string> taken;  // "name=value" in order
};

using Value = const std::string&;

// clang-format off
const std::array<Option<Seen>, 7> kOptions{{
    {{.name = "--file", .value = "FILE", .shown = Shown::Required, .help = "the file"},
     [](Seen& s, Value v) { s.taken.push_back("file=" + v); }},
    {{.name = "--level", .value = "N", .help = "a level from 1 to 3"},
     [](Seen& s, Value v) {
       int n = 0;
       // The text of the BadValue comes back as the result of parse. The throw stands before the
       // push_back, so "--level 4" is reported and leaves nothing in taken.
       if (!readNumber(v, n) || n < 1 || n > 3) throw BadValue("--level takes 1 to 3, not " + v);
       s.taken.push_back("level=" + v);
     }},
    {{.name = "--other", .value = "X", .shown = Shown::Alternative},
     [](Seen& s, Value v) { s.taken.push_back("other=" + v); }},
    {{.name = "--quiet", .shown = Shown::Nested}, [](Seen& s, Value) { s.taken.push_back("quiet"); }},
    {{.name = "--init", .value = "DIR", .valueOptional = true, .shown = Shown::NewForm},
     [](Seen& s, Value v) { s.taken.push_back("init=" + v); }},
    {{.name = "--tag", .value = "T", .shown = Shown::Repeated},
     [](Seen& s, Value v) { s.taken.push_back("tag=" + v); }},
    {{.name = "--help", .alias = "-h", .endsParsing = true, .shown = Shown::Hidden},
     [](Seen& s, Value) { s.taken.push_back("help"); }},
}};
// clang-format on

struct ParseCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> args;
  std::string error;
  std::string taken;  // joined by blanks
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

// What was taken before a problem stays taken: "--quiet --file" gives the error for --file and
// still "quiet". An unknown option after --help is not looked at, but one before it is reported.
TEST_P(Parse, TakesTheOptionsInOrderAndStopsAtTheFirstProblem) {
  Seen seen;
  EXPECT_EQ(parse(kOptions, GetParam().args, seen), GetParam().error);
  std::string taken;
  for (const std::string& t : seen.taken) taken += (taken.empty() ? "" : " ") + t;
  EXPECT_EQ(taken, GetParam().taken);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Options, Parse, ::testing::Values(
    ParseCase{"none", {}, "", ""},
    ParseCase{"values_and_switches", {"--file", "a", "--quiet", "--tag", "x", "--tag", "y"},
              "", "file=a quiet tag=x tag=y"},
    ParseCase{"value_that_looks_like_an_option", {"--file", "--quiet"}, "", "file=--quiet"},
    ParseCase{"missing_value", {"--quiet", "--file"}, "missing value after --file", "quiet"},
    ParseCase{"unknown_option", {"--quiet", "--colour", "red"}, "unknown option --colour", "quiet"},
    ParseCase{"unknown_last", {"--colour"}, "unknown option --colour", ""},
    ParseCase{"plain_word", {"file"}, "unknown option file", ""},
    ParseCase{"refused_value", {"--level", "4", "--quiet"}, "--level takes 1 to 3, not 4", ""},
    ParseCase{"optional_value_given", {"--init", "dir", "--quiet"}, "", "init=dir quiet"},
    ParseCase{"optional_value_absent", {"--init", "--quiet"}, "", "init= quiet"},
    ParseCase{"optional_value_at_end", {"--init"}, "", "init="},
    ParseCase{"alias", {"-h"}, "", "help"},
    ParseCase{"ends_parsing", {"--help", "--colour"}, "", "help"},
    ParseCase{"problem_before_the_end", {"--colour", "--help"}, "unknown option --colour", ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Usage, SynopsisShowsHowTheOptionsGoTogether) {
  // The shown value decides the place in the synopsis: Required stands bare, no value given means
  // brackets, Alternative follows a bar, Nested sits inside the alternative's brackets, NewForm
  // starts another line and Repeated adds dots.
  const std::string text = usage(Program{.name = "prog"}, kOptions);
  EXPECT_EQ(text.substr(0, text.find('\n')), "usage: prog --file FILE [--level N | --other X [--quiet]]");
  EXPECT_NE(text.find("\n       prog --init DIR [--tag T]...\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("--help"), std::string::npos) << "hidden";
}

// The texts start in column 9: two blanks, five characters for "--a X", two blanks. The long
// option does not widen that column; its text just follows after two blanks.
TEST(Usage, OptionListAlignsTheTextsAndWrapsAtAHundredColumns) {
  const std::array<Option<Seen>, 3> options{{
      {{.name = "--a", .value = "X", .help = "short"}, nullptr},
      {{.name = "--bb",
        .help = std::string_view("word word word word word word word word word word word word "
                                 "word word word word word word word word")},
       nullptr},
      {{.name = "--a-very-long-option-name", .value = "VALUE", .help = "after two blanks"}, nullptr},
  }};
  const std::string text =
      usage(Program{.name = "p", .about = "About it.\nSecond paragraph.", .closing = "The end."}, options);
  std::istringstream lines(text);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 100u) << line;
    got.push_back(line);
  }
  // Stops here on a wrong count, since the checks below index up to got[7]. The first line,
  // got[0], is the synopsis.
  ASSERT_EQ(got.size(), 8u) << text;
  EXPECT_EQ(got[1], "About it.");
  EXPECT_EQ(got[2], "Second paragraph.");
  EXPECT_EQ(got[3], "  --a X  short");
  std::string eighteen = "word";
  for (int k = 1; k < 18; ++k) eighteen += " word";
  EXPECT_EQ(got[4], "  --bb   " + eighteen);  // 99 characters: the next word would pass 100
  EXPECT_EQ(got[5], std::string(9, ' ') + "word word");
  EXPECT_EQ(got[6], "  --a-very-long-option-name VALUE  after two blanks");
  EXPECT_EQ(got[7], "The end.");
}

// The program has about and closing texts to show that a refusal leaves both out.
TEST(Refusal, IsOneLineNamingTheProblemAndHelp) {
  const Program program{.name = "tool", .about = "about", .closing = "closing"};
  EXPECT_EQ(refusal(program, "unknown option --colour"),
            "tool: unknown option --colour (tool --help lists the options)");
}

TEST(ReadNumber, TakesTheWholeTextInTheTypesRange) {
  // After the first read i is -12, and the check after the four refusals shows that none of them
  // wrote to it.
  int i = 7;
  EXPECT_TRUE(readNumber("-12", i));
  EXPECT_EQ(i, -12);
  EXPECT_FALSE(readNumber("12x", i));
  EXPECT_FALSE(readNumber("", i));
  EXPECT_FALSE(readNumber(" 1", i));
  EXPECT_FALSE(readNumber("99999999999", i));
  EXPECT_EQ(i, -12) << "unchanged when refused";
  std::uint64_t u = 0;
  // A minus sign is refused for an unsigned type, not wrapped to a huge number.
  EXPECT_FALSE(readNumber("-1", u));
  double d = 0;
  EXPECT_TRUE(readNumber("0.25", d));
  EXPECT_EQ(d, 0.25);
}

TEST(ReadDay, TakesRealDaysOnly) {
  for (const char* day : {"2024-02-29", "2000-02-29", "2026-12-31", "2026-01-01"})
    EXPECT_EQ(readDay("--from", day), day);
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
  // "+026-01-01" has the right length and is refused for its sign.
  for (const char* day : {"2023-02-29", "1900-02-29", "2026-13-01", "2026-04-31", "2026-00-10", "2026-1-01",
                          "2026-01-1", "2026/01/01", "+026-01-01", "", "2026-01-01x"})
    EXPECT_THROW(readDay("--from", day), BadValue) << day;
  try {
    readDay("--to", "tomorrow");
  } catch (const BadValue& e) {
    EXPECT_STREQ(e.what(), "--to takes a day YYYY-MM-DD, not tomorrow");
  }
}

}  // namespace
}  // namespace qmv::cli
