// The presets file under faults: whatever file operation fails, and wherever the panel is killed,
// the file is afterwards exactly the old or the new generation, and the next start reads it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "services/ini_store.h"
#include "services/presets.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

struct PresetsFaults : test::ControlFixture {
  PresetsFaults() {
    tp.dir.write("drive_c/TovinPresets.ini", kOld);
    view().MachinePrefix = "M1";
    view().Modus = 1;
  }
  std::string stored() { return tp.dir.read("drive_c/TovinPresets.ini"); }
  // A new generation of the mode's presets.
  void save(std::int16_t zoom) {
    view().Zoom = zoom;
    IniSchreiben(process, view(), 1);
  }
  static constexpr const char* kOld =
      "[QMV_VazezeDur]\r\nModus=1\r\n[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=0\r\nSort=false\r\n"
      "[M2_QMV_Status]\r\nZoom=90\r\n";
};

// Fails the operation numbered `failAt` (from 1) of every kind the write makes, counting them all.
struct FailingOperations {
  FileOperations ops;
  int count = 0, failAt = 0;
  std::string failed;
  FailingOperations() {
    const FileOperations real;
    const auto fails = [this](const char* name) {
      if (++count != failAt) return false;
      failed = name;
      errno = EIO;
      return true;
    };
    ops.createTemporary = [=](char* p, int n) { return fails("create") ? -1 : real.createTemporary(p, n); };
    ops.write = [=](int fd, const void* d, std::size_t n) {
      return fails("write") ? ssize_t{-1} : real.write(fd, d, n);
    };
    ops.sync = [=](int fd) { return fails("sync") ? -1 : real.sync(fd); };
    ops.close = [=](int fd) {
      if (fails("close")) {
        real.close(fd);  // the descriptor is gone all the same, as close(2) leaves it
        return -1;
      }
      return real.close(fd);
    };
    ops.rename = [=](const char* a, const char* b) { return fails("rename") ? -1 : real.rename(a, b); };
  }
};

TEST_F(PresetsFaults, AFailureAtAnyOperationLeavesTheOldFileAndIsReported) {
  // How many operations one save makes.
  FailingOperations counting;
  process.ini.fileOperations = counting.ops;
  save(30);
  const int operations = counting.count;
  ASSERT_GE(operations, 5);  // create, write, sync, close, rename, and the folder's sync
  const std::string saved = stored();
  ASSERT_NE(saved, kOld);

  for (int k = 1; k <= operations; ++k) {
    tp.dir.write("drive_c/TovinPresets.ini", kOld);
    tp.reports.calls.clear();
    FailingOperations failing;
    failing.failAt = k;
    process.ini.fileOperations = failing.ops;
    save(30);
    SCOPED_TRACE("failing the " + failing.failed + " (operation " + std::to_string(k) + ")");
    // The folder's flush comes after the rename: failing it leaves the new generation, unreported.
    const bool afterRename = k == operations;
    EXPECT_EQ(stored(), afterRename ? saved : kOld);
    EXPECT_EQ(tp.reports.procedures(),
              afterRename ? std::vector<std::string>{} : std::vector<std::string>{"IniSchreiben"});
    // The next start (a control that keeps no waiting choice) reads what is there.
    process.ini.fileOperations = {};
    view().Presets = {};
    view().Zoom = 0;
    IniLesen(process, view(), kTrue);
    EXPECT_EQ(view().Zoom, afterRename ? 30 : 60);
  }
}

// A panel killed at any moment of saving: each time, the file is exactly one whole generation.
TEST_F(PresetsFaults, APanelKilledWhileSavingLeavesOneWholeGeneration) {
  std::mt19937 random(20261223);
  const int kills = 200;
  // Every generation a save can write: the old file and the file after a save of each zoom.
  std::set<std::string> generations{kOld};
  for (std::int16_t z = 1; z <= 50; ++z) {
    save(z);
    generations.insert(stored());
  }
  tp.dir.write("drive_c/TovinPresets.ini", kOld);
  int killedWhileSaving = 0;
  for (int round = 0; round < kills; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves one generation after another until killed.
      for (std::int16_t z = 1;; z = static_cast<std::int16_t>(z % 50 + 1)) save(z);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    killedWhileSaving += WIFSIGNALED(status);
    ASSERT_TRUE(generations.count(stored())) << "round " << round << ":\n" << stored();
    view().Zoom = -5;
    IniLesen(process, view(), kTrue);
    ASSERT_GE(view().Zoom, 1) << "round " << round;
    ASSERT_LE(view().Zoom, 60) << "round " << round;
  }
  EXPECT_EQ(killedWhileSaving, kills);
  EXPECT_TRUE(tp.reports.calls.empty());
}

}  // namespace
}  // namespace qmv
