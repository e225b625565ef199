/*
 * Checks how Files::map turns Windows-style names into host paths. Each test gets its own
 * temporary project folder, whose drive_c folder stands for drive C:, and compares the mapped path
 * with the spelling on disk. Existing components match without regard to case, while missing ones
 * keep the caller's spelling. Names that climb or link out of their root, or that hold control
 * characters, must end in a Fault instead of a path. The last test calls the static
 * Files::matchBelow directly, with a root of its own.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir has to stay declared above files, which takes
  // its path here.
  FilesTest() : files(dir.path()) {
    dir.write("drive_c/TovinQMV/TQmv.ini", "");
    dir.write("drive_c/TovinPresets.ini", "");
    dir.write("Parameter/Program.ini", "");
  }
  test::TempDir dir;
  Files files;
};

TEST_F(FilesTest, DriveLetterOfEitherCaseMapsToItsFolderAndMatchesEachComponentWithoutCase) {
  const fs::path expected = dir.path() / "drive_c/TovinQMV/TQmv.ini";
  EXPECT_EQ(files.map("C:\\TovinQMV\\TQmv.ini"), expected);
  // Here c: selects drive_c, TOVINqmv finds TovinQMV and tqmv.INI finds TQmv.ini, so the result
  // carries the spelling on disk, not the caller's.
  EXPECT_EQ(files.map("c:\\TOVINqmv\\tqmv.INI"), expected);
  EXPECT_EQ(files.map("c:\\TovinPresets.ini"), dir.path() / "drive_c/TovinPresets.ini");
}

TEST_F(FilesTest, ConfiguredDriveRootReplacesTheDefaultFolder) {
  test::TempDir archive;
  fs::create_directories(archive.path() / "archiv/qmv");
  files.setDriveRoot('D', archive.path());
  // The root was set for 'D' and is asked for as d:, so the letter's case must not matter here
  // either. The last folder in the next check does not exist and is simply appended.
  EXPECT_EQ(files.map("d:\\Archiv\\QMV"), archive.path() / "archiv/qmv");
  EXPECT_EQ(files.map("D:\\Archiv\\QMV\\2024-05-01"), archive.path() / "archiv/qmv/2024-05-01");
}

TEST_F(FilesTest, MissingComponentsAreKeptAsWrittenSoNewFilesCanBeCreated) {
  // Only tovinqmv exists and takes its spelling from disk. New and Backup.INI match nothing and
  // stay as written, so a file created there gets the name the caller chose.
  EXPECT_EQ(files.map("C:\\tovinqmv\\New\\Backup.INI"), dir.path() / "drive_c/TovinQMV/New/Backup.INI");
  // Drive E: has neither a configured root nor a folder on disk, yet it still maps to the default
  // drive_e.
  EXPECT_EQ(files.map("e:\\x.ini"), dir.path() / "drive_e/x.ini");
}

TEST_F(FilesTest, NamesWithoutDriveAreRelativeToTheProject) {
  EXPECT_EQ(files.map("parameter\\PROGRAM.ini"), dir.path() / "Parameter/Program.ini");
  EXPECT_EQ(files.map("Parameter/./program.ini"), dir.path() / "Parameter/Program.ini");
  // Climbing is allowed as long as it ends inside the root: one folder down and one up lands in
  // drive_c itself, where the next component is matched again.
  EXPECT_EQ(files.map("C:\\TovinQMV\\..\\tovinpresets.ini"), dir.path() / "drive_c/TovinPresets.ini");
}

TEST_F(FilesTest, AbsoluteHostPathsPassWithCaseMatching) {
  const std::string upper = dir.path().string() + "/PARAMETER/program.INI";
  EXPECT_EQ(files.map(upper), dir.path() / "Parameter/Program.ini");
}

// What a name leads to stays in the project or a drive root: a link that leads out is refused, one
// inside is followed as before.
TEST_F(FilesTest, LinksLeadingOutOfTheProjectAreRefused) {
  test::TempDir outside;
  outside.write("secret/Program.ini", "");
  outside.write("TovinPresets.ini", "");
  fs::create_directories(dir.path() / "drive_c/real");
  fs::create_symlink(outside.path() / "secret", dir.path() / "Linked");
  fs::create_symlink(outside.path() / "TovinPresets.ini", dir.path() / "drive_c/Out.ini");
  fs::create_symlink(dir.path() / "drive_c/real", dir.path() / "drive_c/In");
  // The third name goes on below the link with components that do not exist. It must be refused
  // too, or a new file could be created outside the project.
  for (const char* name : {"Linked\\Program.ini", "c:\\Out.ini", "Linked\\missing\\new.ini"}) {
    SCOPED_TRACE(name);
    try {
      files.map(name);
      ADD_FAILURE() << "mapped";
    } catch (const Fault& f) {
      EXPECT_EQ(f.number(), err::kBadFileName);
      // The description names the place the link leads to, unlike the plain message for names that
      // climb out.
      EXPECT_NE(f.description().find("leads outside the project to " + outside.path().string()),
                std::string::npos)
          << f.description();
    }
  }
  EXPECT_THROW(files.map(outside.path().string() + "/TovinPresets.ini"), Fault);
  // The result keeps the link's own name In and is not rewritten to drive_c/real.
  EXPECT_EQ(files.map("c:\\In\\new.ini"), dir.path() / "drive_c/In/new.ini");
  // A configured drive root elsewhere is a root of its own.
  files.setDriveRoot('D', outside.path());
  EXPECT_EQ(files.map("d:\\TovinPresets.ini"), outside.path() / "TovinPresets.ini");
}

TEST_F(FilesTest, ExactMatchWinsAndAmongCaseVariantsTheSmallestName) {
  fs::create_directories(dir.path() / "data");
  fs::create_directories(dir.path() / "Data");
  EXPECT_EQ(files.map("data\\x.csv"), dir.path() / "data/x.csv");
  EXPECT_EQ(files.map("Data\\x.csv"), dir.path() / "Data/x.csv");
  // Neither folder is spelled DATA, so the smaller name in byte order wins: 'D' is 0x44 and 'd' is
  // 0x64, which gives Data. The test needs a file system that tells the two folders apart.
  EXPECT_EQ(files.map("DATA\\x.csv"), dir.path() / "Data/x.csv");
}

struct RefusedCase {
  const char* name;
  const char* systemName;
};

class FilesRefusedTest : public FilesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FilesRefusedTest, IsABadFileName) {
  try {
    files.map(GetParam().systemName);
    FAIL() << "mapped " << GetParam().systemName;
  } catch (const Fault& f) {
    EXPECT_EQ(f.number(), err::kBadFileName);
    EXPECT_EQ(f.description(), "Bad file name or number");
  }
}

// Climbs are counted from the root the name starts at: c:\TovinQMV\..\..\x.ini goes one down and
// two up and so ends above drive_c. The hex escapes stop where they should, because neither 'g'
// nor '[' is a hex digit.
const RefusedCase kRefused[] = {
    {"DriveRootClimb", "C:\\..\\etc\\passwd"},
    {"DriveDeepClimb", "c:\\TovinQMV\\..\\..\\x.ini"},
    {"ProjectClimb", "..\\outside.ini"},
    {"ProjectClimbAfterFolder", "Parameter\\..\\..\\outside.ini"},
    {"ProjectClimbWithSlash", "Parameter/../../outside.ini"},
    {"HostRootClimb", "/.."},
    {"Tab", "C:\\Tovin\tQMV\\TQmv.ini"},
    {"NewLine", "Parameter\\Program.ini\n"},
    {"Delete", "Parameter\\Pro\x7Fgram.ini"},
    {"Escape", "\x1b[0m.ini"},
};

INSTANTIATE_TEST_SUITE_P(Names, FilesRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilesMatchBelow, RefusesEscapesAndEmbeddedNul) {
  test::TempDir dir;
  EXPECT_THROW(Files::matchBelow(dir.path(), "a\\..\\.."), Fault);
  // The length is given because a string_view made from the bare literal would end at the NUL and
  // hold just "a".
  EXPECT_THROW(Files::matchBelow(dir.path(), std::string_view("a\0b", 3)), Fault);
  // Leading and doubled backslashes add no component of their own.
  EXPECT_EQ(Files::matchBelow(dir.path(), "\\a\\\\b"), dir.path() / "a/b");
}

}  // namespace
}  // namespace qmv
