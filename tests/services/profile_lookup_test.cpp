/*
 * Checks the look-ups that fetch an integer, a string or a boolean by file, section and key. The
 * fixture writes one file reached by a drive path and one reached relative to the project, and the
 * tests compare return values, message boxes and reports. Two kinds of failure stay apart: an
 * entry that is not found can raise a message box, while a file name that cannot be resolved goes
 * to the reporter without one.
 */
#include "services/profile_lookup.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace qmv {
namespace {

// Resolves to drive_c/TovinQMV/TQmv.ini in the temporary project folder, which the fixture writes.
constexpr const char* kTqmv = "C:\\TovinQMV\\TQmv.ini";

struct ProfileLookupTest : test::ControlFixture {
  // The entries are picked for their edges: 70000 exceeds 16 bits, the 300 characters exceed the
  // string limit, and Topic is present but empty.
  ProfileLookupTest() {
    tp.dir.write("drive_c/TovinQMV/TQmv.ini",
                 "[GENERAL]\r\n"
                 "ArchivDir=d:\\Archiv\\QMV\r\n"
                 "ArchivMaxAgeInDays=0\r\n"
                 "Big=70000\r\n"
                 "Negative=-5\r\n"
                 "Long=" +
                     std::string(300, 'x') +
                     "\r\n"
                     "[M01]\r\n"
                     "Topic=\r\n"
                     "TypeAppendix=_A\r\n");
    tp.dir.write("Parameter/Program.ini",
                 "[Project]\r\nWithRejectCounter=true\r\nNoCounter=FALSE\r\nOne=1\r\nYes="
                 "yes\r\nNumberOfAlarms=200\r\n");
  }
  const std::vector<std::string>& messages() const { return tp.host.messages; }
};

struct IntCase {
  const char* name;
  const char* section;
  const char* key;
  const char* file;
  // Compared with kTrue exactly: the value 1 shows no message.
  Flag report;
  std::int16_t expected;
  bool message;
};

// 70000 is 65536 + 4464, so its low 16 bits give 4464. Since negative numbers are valid results,
// the return value alone cannot tell a stored -1 from a missing entry.
TEST_F(ProfileLookupTest, IntegerIsTheLeadingNumberInSixteenBitsOrMinusOne) {
  const IntCase cases[] = {
      {"zero needs no message", "GENERAL", "ArchivMaxAgeInDays", kTqmv, kTrue, 0, false},
      {"any case", "general", "archivmaxageindays", kTqmv, kTrue, 0, false},
      {"low 16 bits of 70000", "GENERAL", "Big", kTqmv, kTrue, 4464, false},
      {"negative", "GENERAL", "Negative", kTqmv, kTrue, -5, false},
      {"absent entry", "GENERAL", "Missing", kTqmv, kTrue, -1, true},
      {"absent entry, report off", "GENERAL", "Missing", kTqmv, kFalse, -1, false},
      {"report only when exactly -1", "GENERAL", "Missing", kTqmv, 1, -1, false},
      {"missing file", "GENERAL", "ArchivMaxAgeInDays", "C:\\Nowhere\\TQmv.ini", kTrue, -1, true},
  };
  for (const IntCase& c : cases) {
    // The host's list keeps growing, so it is emptied to count the messages of this case alone.
    tp.host.messages.clear();
    EXPECT_EQ(LoadIniInteger(process, c.section, c.key, c.file, kFalse, c.report), c.expected) << c.name;
    EXPECT_EQ(messages().size(), c.message ? 1u : 0u) << c.name;
  }
  EXPECT_TRUE(tp.reports.calls.empty());
}

// One text serves a missing section (M02) and a missing key (NumberOfWarnings), and it shows the
// caller's file name, not the resolved path.
TEST_F(ProfileLookupTest, NotFoundMessageNamesTheFileAsTheCallerGaveIt) {
  EXPECT_EQ(LoadIniString(process, "M02", "Topic", kTqmv, kFalse, kTrue), "");
  EXPECT_EQ(LoadIniInteger(process, "Project", "NumberOfWarnings", "Parameter\\Program.ini", kTrue, kTrue),
            -1);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "File 'C:\\TovinQMV\\TQmv.ini' or Section [M02] or Entry 'Topic' not found",
                "File 'Parameter\\Program.ini' or Section [Project] or Entry 'NumberOfWarnings' not found",
            }));
}

TEST_F(ProfileLookupTest, StringIsAtMost254CharactersAndEmptyCountsAsNotFound) {
  EXPECT_EQ(LoadIniString(process, "m01", "typeappendix", kTqmv, kFalse, kTrue), "_A");
  EXPECT_EQ(LoadIniString(process, "GENERAL", "ArchivDir", kTqmv, kFalse, kTrue), "d:\\Archiv\\QMV");
  EXPECT_EQ(LoadIniString(process, "GENERAL", "Long", kTqmv, kFalse, kTrue), std::string(254, 'x'));
  EXPECT_TRUE(messages().empty());

  // Topic exists without a value, yet it gets the same message as an absent entry.
  EXPECT_EQ(LoadIniString(process, "M01", "Topic", kTqmv, kFalse, kTrue), "");
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "File 'C:\\TovinQMV\\TQmv.ini' or Section [M01] or Entry 'Topic' not found"});
  EXPECT_EQ(LoadIniString(process, "M01", "Topic", kTqmv, kFalse, kFalse), "");
  // Still the one message from the call before; with reporting off nothing is added.
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ProfileLookupTest, BooleanIsTrueOnlyForTrueAndReportsAnythingButTrueOrFalse) {
  struct Case {
    const char* key;
    Flag expected;
    bool message;
  } cases[] = {
      {"WithRejectCounter", kTrue, false},
      {"NoCounter", kFalse, false},
      {"One", kFalse, true},
      {"Yes", kFalse, true},
      {"Missing", kFalse, true},
  };
  for (const Case& c : cases) {
    tp.host.messages.clear();
    EXPECT_EQ(LoadIniBoolean(process, "PROJECT", c.key, "Parameter\\Program.ini", kTrue, kTrue), c.expected)
        << c.key;
    EXPECT_EQ(messages().size(), c.message ? 1u : 0u) << c.key;
    // Asks again with other letter case and reporting off; the list is not cleared in between, so
    // the unchanged count proves this call silent.
    EXPECT_EQ(LoadIniBoolean(process, "Project", c.key, "parameter\\program.ini", kTrue, kFalse), c.expected);
    EXPECT_EQ(messages().size(), c.message ? 1u : 0u) << c.key;
  }
  // Each round clears the list, so only the message of the last case, Missing, is left here.
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "File 'Parameter\\Program.ini' or Section [PROJECT] or Entry 'Missing' not found"});
}

TEST_F(ProfileLookupTest, NameThatCannotBeResolvedSkipsTheLookUpAndIsReported) {
  // The resolver refuses names outside the project.
  EXPECT_EQ(LoadIniInteger(process, "Project", "NumberOfAlarms", "..\\Program.ini", kTrue, kTrue), 0);
  // This drive path resolves in the other tests, where the fifth argument is kFalse; with kTrue it
  // is refused.
  EXPECT_EQ(LoadIniString(process, "GENERAL", "ArchivDir", kTqmv, kTrue, kTrue), "");
  EXPECT_EQ(LoadIniBoolean(process, "Project", "WithRejectCounter", "/etc/Program.ini", kTrue, kTrue),
            kFalse);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(tp.reports.procedures(),
            (std::vector<std::string>{"LoadIniInteger", "LoadIniString", "LoadIniBoolean"}));

  // A refused name leaves nothing behind that would spoil the next look-up. The refused integer
  // look-up gave 0, not the -1 of a missing entry.
  EXPECT_EQ(LoadIniInteger(process, "Project", "NumberOfAlarms", "Parameter\\Program.ini", kTrue, kTrue),
            200);
}

}  // namespace
}  // namespace qmv
