/*
 * Checks text helpers that trim blanks, fold letter case and compare without regard to case. The
 * trimming and comparing tests run once per row of a table, and the row's name becomes the test's
 * name. The folding test needs no table, because it covers all 256 byte values in one pass.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace qmv {
namespace {

struct TrimCase {
  const char* name;
  std::string_view text;
  std::string_view blanks;
  std::string_view expected;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, RemovesTheGivenBlanksAtBothEndsOnly) {
  EXPECT_EQ(trimBlanks(GetParam().text, GetParam().blanks), GetParam().expected);
}

const TrimCase kTrims[] = {
    {"InnerBlanksStay", " \t a \t b \t ", kBlanks, "a \t b"},
    {"SpacesOnlyKeepATab", " \tvalue\t ", " ", "\tvalue\t"},
    {"LineEndOnlyWhenGiven", " x\r", kBlanks, "x\r"},
    {"LineEndWhenGiven", " x\r", " \t\r", "x"},
    {"BlanksOnly", " \t ", kBlanks, ""},
    {"Empty", "", kBlanks, ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, TrimTest, ::testing::ValuesIn(kTrims),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte of the code page: only a-z and A-Z change, whatever the byte's case bit.
TEST(AsciiCase, FoldsTheLettersAToZAndKeepsEveryOtherByte) {
  std::string all;
  // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string upper = asciiUpper(all), lower = asciiLower(all);
  for (int c = 0; c < 256; ++c) {
    const auto i = static_cast<std::size_t>(c);
    // The cast undoes a signed char: byte 0xE4 would otherwise read as -28 and not match 228.
    EXPECT_EQ(static_cast<unsigned char>(upper[i]), c >= 'a' && c <= 'z' ? c - 32 : c) << c;
    EXPECT_EQ(static_cast<unsigned char>(lower[i]), c >= 'A' && c <= 'Z' ? c + 32 : c) << c;
  }
}

struct EqualCase {
  const char* name;
  std::string_view a, b;
  bool expected;
};

class EqualIgnoringCaseTest : public ::testing::TestWithParam<EqualCase> {};

TEST_P(EqualIgnoringCaseTest, ComparesWithLettersFolded) {
  EXPECT_EQ(equalsIgnoringAsciiCase(GetParam().a, GetParam().b), GetParam().expected);
  // The swapped call shows that the order of the arguments does not matter.
  EXPECT_EQ(equalsIgnoringAsciiCase(GetParam().b, GetParam().a), GetParam().expected);
}

// '@' is 0x40 and '`' is 0x60, so a comparison that merely masked bit 0x20 would wrongly call them
// equal.
const EqualCase kEquals[] = {
    {"MixedCase", "TQmv.INI", "tqmv.ini", true},
    {"Latin1UmlautsStayDistinct", "\xE4", "\xC4", false},  // ä and Ä of the panel's code page
    {"SignsThatDifferInTheCaseBit", "@[", "`{", false},
    {"Prefix", "Data", "Data1", false},
    {"BothEmpty", "", "", true},
};

INSTANTIATE_TEST_SUITE_P(Texts, EqualIgnoringCaseTest, ::testing::ValuesIn(kEquals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmv
