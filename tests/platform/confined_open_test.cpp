// Opens beneath the project at the moment of use: a folder replaced by a link leading out after
// start receives nothing, and the names of a folder that leads out are never read.

#include "platform/confined_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/hmi/texts.h"
#include "platform/reporter.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

bool empty(const fs::path& folder) { return fs::is_empty(folder); }

TEST(ConfinedOpen, AnExportFolderThatIsALinkLeadingOutReceivesNothing) {
  test::TempDir project, outside;
  const fs::path folder = project.path() / "export";
  // Made where it should be, missing folders too.
  writeFileAtomically(folder / "day" / "a.csv", "1", {.createFolders = true, .confinedTo = {project.path()}});
  EXPECT_EQ(project.read("export/day/a.csv"), "1");

  // Replaced by a link while the panel runs: refused, and nothing is made outside.
  fs::remove_all(folder);
  fs::create_directory_symlink(outside.path(), folder);
  for (const fs::path& file : {folder / "b.csv", folder / "new" / "c.csv"})
    EXPECT_THROW(writeFileAtomically(file, "2", {.createFolders = true, .confinedTo = {project.path()}}),
                 fs::filesystem_error)
        << file;
  EXPECT_TRUE(empty(outside.path()));

  // A link that stays in the project is followed.
  fs::remove(folder);
  fs::create_directory(project.path() / "real");
  fs::create_directory_symlink(project.path() / "real", folder);
  writeFileAtomically(folder / "d.csv", "3", {.confinedTo = {project.path()}});
  EXPECT_EQ(project.read("real/d.csv"), "3");

  // A folder the integrator names is confined to itself, and made when missing.
  writeFileAtomically(outside.path() / "mine" / "e.csv", "4",
                      {.createFolders = true, .confinedTo = {outside.path() / "mine"}});
  EXPECT_EQ(outside.read("mine/e.csv"), "4");
}

TEST(ConfinedOpen, ALogFolderReplacedByALinkLeadingOutReceivesNothing) {
  test::TempDir project, outside;
  LogReporter reporter(project.path() / "log" / "qmv.log", false);
  double number = 53;
  std::string description = "File not found", source = "QMV_VazezeDur";
  reporter.ErrMessage(number, description, source, "Text###HoleDaten", true);
  EXPECT_NE(project.read("log/qmv.log").find("HoleDaten"), std::string::npos);

  fs::remove_all(project.path() / "log");
  fs::create_directory_symlink(outside.path(), project.path() / "log");
  description = "Overflow";
  reporter.ErrMessage(number, description, source, "Text###WerteSortieren", false);
  reporter.CloseMe();
  EXPECT_TRUE(empty(outside.path()));
}

// The names of a folder leading out are not listed: no language is taken from it, and a name to
// be matched without regard to case keeps its own spelling.
TEST(ConfinedOpen, TheNamesOfAFolderLeadingOutAreNotRead) {
  test::TempDir project, outside;
  outside.write("de.txt", "Alarms.M1.17=stolen\n");
  outside.write("secret", "");
  fs::create_directory_symlink(outside.path(), project.path() / "texts");
  hmi::Texts texts;
  texts.loadFolder(project.path() / "texts");
  EXPECT_TRUE(texts.languages().empty());

  Files files(project.path());
  try {
    files.map("texts\\SECRET");
    ADD_FAILURE() << "a name beneath a link leading out was mapped";
  } catch (const Fault& f) {
    EXPECT_EQ(f.description().find("texts/secret"), std::string::npos) << f.description();
  }
}

TEST(ConfinedOpen, AFileOpenedIsCheckedWhereItLies) {
  test::TempDir project, outside;
  project.write("in.txt", "x");
  outside.write("out.txt", "y");
  fs::create_symlink(outside.path() / "out.txt", project.path() / "link.txt");
  const int in = openConfined(project.path() / "in.txt", {project.path()});
  EXPECT_GE(in, 0);
  if (in >= 0) ::close(in);
  errno = 0;
  EXPECT_EQ(openConfined(project.path() / "link.txt", {project.path()}), -1);
  EXPECT_EQ(errno, EXDEV);
}

// Roots resolved once judge every later open as the roots would as they lie now: a folder beneath
// replaced by a link leading out is refused, and a root that moved is followed.
TEST(ConfinedOpen, RootsResolvedOnceJudgeAsTheRootsDoNow) {
  test::TempDir base, outside;
  for (const char* folder : {"a", "b"}) {
    fs::create_directories(base.path() / folder / "data");
    base.write(std::string(folder) + "/data/s.csv", folder);
  }
  outside.write("s.csv", "out");
  const fs::path root = base.path() / "project";
  fs::create_directory_symlink(base.path() / "a", root);
  ConfinedRoots roots({root});
  const auto opens = [&](const fs::path& file) {
    errno = 0;
    const int fd = roots.open(file);
    if (fd >= 0) ::close(fd);
    return fd >= 0 ? std::string("opened") : errno == EXDEV ? std::string("refused") : std::strerror(errno);
  };
  EXPECT_EQ(opens(root / "data" / "s.csv"), "opened");

  fs::remove(root);
  fs::create_directory_symlink(base.path() / "b", root);
  EXPECT_EQ(opens(root / "data" / "s.csv"), "opened") << "the root moved to b";

  fs::rename(base.path() / "b" / "data", base.path() / "b" / "old");
  fs::create_directory_symlink(outside.path(), base.path() / "b" / "data");
  EXPECT_EQ(opens(root / "data" / "s.csv"), "refused");
  EXPECT_EQ(opens(root / "old" / "s.csv"), "opened");

  // A root written without links: a path that climbs out as written, or meets a link leading out,
  // is refused like any other; a link that stays inside is followed.
  ConfinedRoots plain({base.path() / "a"});
  const auto opensPlain = [&](const fs::path& file) {
    errno = 0;
    const int fd = plain.open(file);
    if (fd >= 0) ::close(fd);
    return fd >= 0 ? std::string("opened") : errno == EXDEV ? std::string("refused") : std::strerror(errno);
  };
  EXPECT_EQ(opensPlain(base.path() / "a" / "data" / "s.csv"), "opened");
  EXPECT_EQ(opensPlain(base.path() / "a" / ".." / "b" / "old" / "s.csv"), "refused");
  fs::create_symlink(outside.path() / "s.csv", base.path() / "a" / "data" / "out.csv");
  EXPECT_EQ(opensPlain(base.path() / "a" / "data" / "out.csv"), "refused");
  fs::create_directory_symlink(base.path() / "a" / "data", base.path() / "a" / "same");
  EXPECT_EQ(opensPlain(base.path() / "a" / "same" / "s.csv"), "opened");
  EXPECT_EQ(opensPlain(base.path() / "a" / "data" / "missing.csv"), std::strerror(ENOENT));
}

}  // namespace
}  // namespace qmv
