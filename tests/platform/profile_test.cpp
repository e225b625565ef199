/*
 * Checks the two profile readers, one for integers and one for strings, against a single INI text
 * that the fixture writes to a temporary folder. Each test and each table row gets its own fixture
 * and so writes the text anew. The two parameterized fixtures inherit that file and add a row of
 * their table; the plain tests cover a missing file, narrowing to 16 bits and small buffer sizes.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace qmv {
namespace {

class ProfileTest : public ::testing::Test {
 protected:
  // The tables below rely on the oddities of this text: mixed line ends, blanks around names, a
  // second Topic in M02 and a second general section in capitals. Changing an entry here changes
  // what several cases expect.
  ProfileTest() {
    file = dir.write("TQmv.ini",
                     "; data collection\r\n"
                     "[general]\r\n"
                     "  ArchivDir =  d:\\Archiv\\QMV  \r\n"
                     "ArchivMaxAgeInDays=0\r\n"
                     "[ M02 ]\n"
                     "Topic=\"Line 2 \"\n"
                     "Quoted='x'\n"
                     "Half=\"x\n"
                     "Big=70000\n"
                     "Huge=4294967297\n"
                     "Negative=-12abc\n"
                     "Word=abc\n"
                     "Empty=\n"
                     "Long=" +
                         std::string(300, 'x') +
                         "\n"
                         "Topic=second key\n"
                         "[GENERAL]\n"
                         "ArchivDir=second section\n"
                         "Extra=1\n");
  }
  test::TempDir dir;
  std::filesystem::path file;
};

struct IntCase {
  const char* name;
  const char* section;
  const char* key;
  std::uint32_t expected;
};

class ProfileIntTest : public ProfileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileIntTest, ReadsTheLeadingNumberOrTheDefault) {
  // The default -1 comes back as an unsigned 32-bit number, 4294967295, which is why the table
  // casts its negative expectations.
  EXPECT_EQ(GetPrivateProfileIntA(GetParam().section, GetParam().key, -1, file), GetParam().expected);
}

// Huge is 4294967297, that is 2^32 + 1, so wrapping leaves 1.
const IntCase kInts[] = {
    {"Zero", "GENERAL", "ArchivMaxAgeInDays", 0},
    {"SectionAndKeyWithoutCaseAndBlanks", " General ", " archivmaxageindays ", 0},
    {"AboveSixteenBits", "m02", "Big", 70000},
    {"WrapsAbove32Bits", "M02", "Huge", 1},
    {"LeadingMinus", "M02", "Negative", static_cast<std::uint32_t>(-12)},
    {"NoDigits", "M02", "Word", 0},
    {"EmptyValueIsDefault", "M02", "Empty", static_cast<std::uint32_t>(-1)},
    {"MissingKey", "M02", "Missing", static_cast<std::uint32_t>(-1)},
    {"MissingSection", "M03", "Big", static_cast<std::uint32_t>(-1)},
    {"OnlyFirstSectionCounts", "GENERAL", "Extra", static_cast<std::uint32_t>(-1)},
};

INSTANTIATE_TEST_SUITE_P(Entries, ProfileIntTest, ::testing::ValuesIn(kInts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, CallerTakingTheLowSixteenBitsOfSeventyThousandGets4464) {
  // 70000 - 65536 = 4464: the upper bits are lost in the cast, not in the read.
  EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileIntA("M02", "Big", -1, file)), 4464);
}

TEST_F(ProfileTest, MissingFileReadsAsMissingEntries) {
  // Starts non-empty so that the test shows the old text being cleared when the result is empty.
  std::string buffer = "old";
  EXPECT_EQ(GetPrivateProfileIntA("GENERAL", "ArchivMaxAgeInDays", -1, dir.path() / "none.ini"),
            static_cast<std::uint32_t>(-1));
  EXPECT_EQ(GetPrivateProfileStringA("GENERAL", "ArchivDir", " ", buffer, 255, dir.path() / "none.ini"), 0u);
  EXPECT_EQ(buffer, "");
}

struct StringCase {
  const char* name;
  const char* section;
  const char* key;
  const char* defaultValue;
  const char* expected;
};

class ProfileStringTest : public ProfileTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(ProfileStringTest, CopiesTheTrimmedValueOrTheDefault) {
  std::string buffer;
  const std::uint32_t n = GetPrivateProfileStringA(GetParam().section, GetParam().key,
                                                   GetParam().defaultValue, buffer, 255, file);
  EXPECT_EQ(buffer, GetParam().expected);
  EXPECT_EQ(n, buffer.size());
}

// Empty has a key but no value: the string read gives "" and not the fallback, whereas the integer
// read above gives its default for the same entry.
const StringCase kStrings[] = {
    {"TrimmedWithoutCase", "GENERAL", "archivdir", " ", "d:\\Archiv\\QMV"},
    {"QuotesRemovedInnerBlanksKept", "M02", "Topic", " ", "Line 2 "},
    {"SingleQuotes", "M02", "Quoted", " ", "x"},
    {"UnpairedQuoteKept", "M02", "Half", " ", "\"x"},
    {"EmptyEntry", "M02", "Empty", "fallback", ""},
    {"BlankDefaultIsEmpty", "M02", "Missing", " ", ""},
    {"DefaultLosesTrailingBlanks", "M02", "Missing", "abc  ", "abc"},
    {"MissingSectionGivesDefault", "M99", "Topic", "d", "d"},
};

INSTANTIATE_TEST_SUITE_P(Entries, ProfileStringTest, ::testing::ValuesIn(kStrings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, CopiesAtMostSizeMinusOneCharacters) {
  std::string buffer;
  // The entry has 300 characters, so the size of 255 is what limits the copy to 254.
  EXPECT_EQ(GetPrivateProfileStringA("M02", "Long", " ", buffer, 255, file), 254u);
  EXPECT_EQ(buffer, std::string(254, 'x'));
  EXPECT_EQ(GetPrivateProfileStringA("GENERAL", "ArchivDir", " ", buffer, 4, file), 3u);
  EXPECT_EQ(buffer, "d:\\");
  // The buffer still holds "d:\" from the call before, so size 0 has to empty it.
  EXPECT_EQ(GetPrivateProfileStringA("GENERAL", "ArchivDir", " ", buffer, 0, file), 0u);
  EXPECT_EQ(buffer, "");
}

}  // namespace
}  // namespace qmv
