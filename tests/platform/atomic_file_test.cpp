#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "support/fake_platform.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct WriteCase {
  const char* name;
  AtomicWriteOptions options;
  const char* file;
  const char* temporary;  // its name in the file's folder
};

class AtomicWriteTest : public ::testing::TestWithParam<WriteCase> {};

// While the temporary takes the target's place, a reader sees the old file whole; after it, only
// the new file is left.
TEST_P(AtomicWriteTest, ReplacesTheFileWithATemporaryBesideIt) {
  test::TempDir dir;
  const fs::path file = dir.path() / GetParam().file;
  if (!GetParam().options.createFolders) dir.write(GetParam().file, "old");
  AtomicWriteOptions options = GetParam().options;
  fs::path seen;
  options.replace = [&](const fs::path& temporary, const fs::path& target) {
    seen = temporary;
    EXPECT_EQ(target, file);
    if (fs::exists(target)) {
      EXPECT_EQ(dir.read(GetParam().file), "old");
    }
    fs::rename(temporary, target);
  };
  writeFileAtomically(file, "new\r\n", options);
  EXPECT_EQ(seen, file.parent_path() / GetParam().temporary);
  EXPECT_EQ(dir.read(GetParam().file), "new\r\n");
  EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{file.filename().string()});
}

const WriteCase kWrites[] = {
    {"BesideTheTarget", {}, "Presets.ini", "Presets.ini.tmp"},
    {"HiddenInNewFolders",
     {.hiddenTemporary = true, .createFolders = true, .replace = {}},
     "Data/new/S.csv",
     ".S.csv.tmp"},
};

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicWriteTest, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicWrite, FailedReplaceLeavesTheOldFileWholeAndNoTemporary) {
  test::TempDir dir;
  const fs::path file = dir.write("Presets.ini", "old");
  const AtomicWriteOptions options{.replace = [](const fs::path&, const fs::path&) {
    throw fs::filesystem_error("rename", std::make_error_code(std::errc::no_space_on_device));
  }};
  EXPECT_THROW(writeFileAtomically(file, "new", options), fs::filesystem_error);
  EXPECT_EQ(dir.read("Presets.ini"), "old");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"Presets.ini"});
}

}  // namespace
}  // namespace qmv
