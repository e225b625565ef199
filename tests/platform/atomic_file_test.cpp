/*
 * Runs writeFileAtomically in real temporary folders and checks what is left on disk: contents,
 * names, links and permission bits. All tests but the one on rights put their own function in
 * FileOperations::rename, which lets them look at the temporary just before it takes the target's
 * place, and then pass the call on to ::rename or make it fail. The options hold FileOperations by
 * pointer, so each test keeps the object on its stack until the write has returned.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <regex>
#include <set>
#include <stdexcept>

#include "support/fake_platform.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

// Hidden names are listed too, since directory_iterator skips only "." and "..", so a leftover
// temporary shows up whichever way it is named.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct WriteCase {
  const char* name;
  AtomicWriteOptions options;
  const char* file;
  const char* temporary;  // the pattern of its name in the file's folder
};

class AtomicWriteTest : public ::testing::TestWithParam<WriteCase> {};

// While the temporary takes the target's place, a reader sees the old file whole; after it, only
// the new file is left.
TEST_P(AtomicWriteTest, ReplacesTheFileWithATemporaryBesideIt) {
  test::TempDir dir;
  const fs::path file = dir.path() / GetParam().file;
  // With createFolders the target and its folders are missing at first, which is why the rename
  // below asks whether the target exists before reading it.
  if (!GetParam().options.createFolders) dir.write(GetParam().file, "old");
  // A copy, since the parameter is const and operations has to point at this test's own object.
  AtomicWriteOptions options = GetParam().options;
  fs::path seen;
  FileOperations operations;
  operations.rename = [&](const char* temporary, const char* target) {
    seen = temporary;
    EXPECT_EQ(fs::path(target), file);
    if (fs::exists(target)) {
      EXPECT_EQ(dir.read(GetParam().file), "old");
    }
    // The real rename has to run, or the checks of content and names after the write would fail.
    return ::rename(temporary, target);
  };
  options.operations = &operations;
  writeFileAtomically(file, "new\r\n", options);
  // A rename cannot cross file systems, so the temporary has to lie in the target's own folder.
  EXPECT_EQ(seen.parent_path(), file.parent_path());
  EXPECT_TRUE(std::regex_match(seen.filename().string(), std::regex(GetParam().temporary))) << seen;
  EXPECT_EQ(dir.read(GetParam().file), "new\r\n");
  EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{file.filename().string()});
}

const WriteCase kWrites[] = {
    {"BesideTheTarget", {}, "Presets.ini", R"(Presets\.ini\.\w{6}\.tmp)"},
    {"HiddenInNewFolders",
     {.hiddenTemporary = true, .createFolders = true, .operations = nullptr},
     "Data/new/S.csv",
     R"(\.S\.csv\.\w{6}\.tmp)"},
};

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicWriteTest, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicWrite, FailedReplaceLeavesTheOldFileWholeAndNoTemporary) {
  test::TempDir dir;
  const fs::path file = dir.write("Presets.ini", "old");
  FileOperations operations;
  operations.rename = [](const char*, const char*) {
    // Fails as ::rename does, with -1 and the reason in errno.
    errno = ENOSPC;
    return -1;
  };
  EXPECT_THROW(writeFileAtomically(file, "new", {.operations = &operations}), fs::filesystem_error);
  EXPECT_EQ(dir.read("Presets.ini"), "old");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"Presets.ini"});
}

// A link waiting where a temporary could be made is never written through, nor renamed over the
// target; and two writes take two names, so that two writers never share a temporary.
TEST(AtomicWrite, TemporariesAreNewFilesOfTheirOwnNeverLinks) {
  test::TempDir dir;
  test::TempDir outside;
  const fs::path target = dir.write("Presets.ini", "old");
  const fs::path victim = outside.write("victim.txt", "untouched");
  fs::create_symlink(victim, dir.path() / "Presets.ini.tmp");
  std::vector<fs::path> temporaries;
  FileOperations operations;
  operations.rename = [&](const char* temporary, const char* to) {
    temporaries.push_back(temporary);
    // is_symlink looks at the name itself and does not follow it.
    EXPECT_FALSE(fs::is_symlink(temporary));
    return ::rename(temporary, to);
  };
  writeFileAtomically(target, "new", {.operations = &operations});
  writeFileAtomically(target, "newer", {.operations = &operations});
  // Stops the test here on a wrong count, as the next line indexes both entries.
  ASSERT_EQ(temporaries.size(), 2u);
  EXPECT_NE(temporaries[0], temporaries[1]);
  EXPECT_EQ(outside.read("victim.txt"), "untouched");
  EXPECT_EQ(dir.read("Presets.ini"), "newer");
  EXPECT_FALSE(fs::is_symlink(target));
}

TEST(AtomicWrite, ANewFileTakesTheUsualRightsAndAReplacedOneKeepsItsOwn) {
  test::TempDir dir;
  // The mask belongs to the whole process, so it is put back at the end. With 022, a file made
  // with 0666 gets 0644, the rights expected below.
  const mode_t mask = ::umask(022);
  writeFileAtomically(dir.path() / "new.ini", "x");
  EXPECT_EQ(fs::status(dir.path() / "new.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const fs::path kept = dir.write("kept.ini", "old");
  // 0600 differs from the 0644 of a new file, so rights that were not kept would show.
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  writeFileAtomically(kept, "new", {.keepPermissions = true, .operations = nullptr});
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  ::umask(mask);
}

}  // namespace
}  // namespace qmv
