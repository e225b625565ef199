// The panel refuses a --project that is no panel project with one line, and creates nothing.

#include "lifecycle/project_check.h"

#include <gtest/gtest.h>

#include "app_support.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

// The files of a minimal panel project, each of which the check asks for.
const std::vector<std::string> kProjectFiles = {"Parameter/Program.ini", "QMV_VazezeDur/QMV_VazezeDur.ini",
                                                "hmi_variables.txt",     "drive_c/TovinQMV/TQmv.ini",
                                                "texts/en.txt",          "QMV_VazezeDur/Back_1280.bmp"};

void writeProject(const TempDir& t, const std::string& except = "") {
  for (const std::string& f : kProjectFiles)
    if (f != except) t.write(f, "x\n");
  fs::create_directories(t.path() / "Data");
}

std::vector<fs::path> contents(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ProjectCheck, AWholeProjectPassesWhateverTheCaseOfItsNames) {
  EXPECT_EQ(checkProject(sampleProject()), "");
  TempDir t;
  writeProject(t);
  EXPECT_EQ(checkProject(t.path()), "");
  TempDir upper;
  for (const char* f : {"PARAMETER/program.INI", "qmv_vazezedur/QMV_VAZEZEDUR.ini", "HMI_Variables.TXT",
                        "Drive_C/tovinqmv/tqmv.ini", "Texts/DE.TXT", "qmv_vazezedur/x.GIF"})
    upper.write(f, "x\n");
  fs::create_directories(upper.path() / "data");
  EXPECT_EQ(checkProject(upper.path()), "");
}

TEST(ProjectCheck, WhatIsNotThereIsNamedAndNothingIsCreated) {
  TempDir t;
  const fs::path missing = t.path() / "nonexistent" / "xyz";
  EXPECT_EQ(checkProject(missing),
            missing.string() + " does not exist (--project names a panel project folder)");
  EXPECT_FALSE(fs::exists(t.path() / "nonexistent"));
  const fs::path file = t.write("plain.txt", "x");
  EXPECT_EQ(checkProject(file), file.string() + " is no folder (--project names a panel project folder)");

  const fs::path empty = t.path() / "empty";
  fs::create_directories(empty);
  EXPECT_EQ(checkProject(empty),
            empty.string() +
                " is no panel project: it lacks Parameter/Program.ini, QMV_VazezeDur/QMV_VazezeDur.ini, "
                "hmi_variables.txt, drive_c/TovinQMV/TQmv.ini, texts/<language>.txt, Data/, the pictures of "
                "QMV_VazezeDur/ (qmv-make-pictures " +
                empty.string() + " draws them)");
  EXPECT_TRUE(contents(empty).empty());
}

TEST(ProjectCheck, EachMissingPieceIsNamedAlone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Parameter/Program.ini", "Parameter/Program.ini"},
      {"QMV_VazezeDur/QMV_VazezeDur.ini", "QMV_VazezeDur/QMV_VazezeDur.ini"},
      {"hmi_variables.txt", "hmi_variables.txt"},
      {"drive_c/TovinQMV/TQmv.ini", "drive_c/TovinQMV/TQmv.ini"},
      {"texts/en.txt", "texts/<language>.txt"},
      {"QMV_VazezeDur/Back_1280.bmp", "the pictures of QMV_VazezeDur/"}};
  for (const auto& [left, named] : cases) {
    TempDir t;
    writeProject(t, left);
    const std::vector<fs::path> before = contents(t.path());
    const std::string problem = checkProject(t.path());
    EXPECT_EQ(problem.find(t.path().string() + " is no panel project: it lacks " + named), 0u) << problem;
    EXPECT_EQ(problem.find(','), std::string::npos) << "only " << left << " is missing: " << problem;
    EXPECT_EQ(contents(t.path()), before);
  }
}

}  // namespace
}  // namespace qmv::test

namespace qmv::test {
namespace {

// A part of the project that is a link leading out of it is refused, naming where it leads.
TEST(ProjectCheck, APartThatLeadsOutOfTheProjectIsRefused) {
  for (const char* part : {"Data", "texts", "hmi_variables.txt", "drive_c", "log"}) {
    SCOPED_TRACE(part);
    TempDir t, outside;
    writeProject(t);
    const fs::path there = outside.path() / part;
    fs::create_directories(there.parent_path());
    if (fs::exists(t.path() / part))
      fs::rename(t.path() / part, there);
    else
      fs::create_directories(there);
    fs::create_symlink(there, t.path() / part);
    const std::string refusal = checkProject(t.path());
    EXPECT_NE(refusal.find("leads outside the project to " + there.string()), std::string::npos) << refusal;
  }
}

// A folder the check would look into (texts, pictures) is refused before its names are read: its
// link to an empty folder outside is told as such, not as a folder that lacks its files.
TEST(ProjectCheck, AFolderLinkedOutIsRefusedBeforeItIsListed) {
  for (const char* part : {"texts", "QMV_VazezeDur"}) {
    SCOPED_TRACE(part);
    TempDir t, outside;
    writeProject(t);
    fs::remove_all(t.path() / part);
    fs::create_symlink(outside.path(), t.path() / part);
    const std::string refusal = checkProject(t.path());
    EXPECT_NE(refusal.find("leads outside the project"), std::string::npos) << refusal;
  }
}

}  // namespace
}  // namespace qmv::test
