// The presets file when another program holds it or another panel changes it: no press waits for
// the lock, none writes the defaults of a failed read over the file, a choice that could not be
// saved is saved once the file is free, and two panels never revert each other's choices.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "services/ini_store.h"
#include "services/presets.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "drive_c/TovinPresets.ini";
const std::string kStored =
    "[QMV_VazezeDur]\r\nModus=2\r\n[M1_QMV_Status]\r\nZoom=60\r\nNumberOfTags=3\r\nTag0=17\r\nTag1=9\r\n"
    "Tag2=4\r\nSort=true\r\n";

// Another process that holds the presets file's lock (as qmv-export or a second panel would) until
// it is let go.
class ForeignHolder {
 public:
  explicit ForeignHolder(const fs::path& presets) {
    int held[2], release[2];
    if (::pipe(held) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(held[0]);
      ::close(release[1]);
      const int fd = ::open((presets.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(held[1], &ok, 1);
      char c;
      (void)!::read(release[0], &c, 1);  // until the test lets go (or ends)
      ::_exit(0);
    }
    ::close(held[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 'n';
    holding_ = ::read(held[0], &ok, 1) == 1 && ok == 'y';
    ::close(held[0]);
  }
  ~ForeignHolder() { letGo(); }
  bool holding() const { return holding_; }
  void letGo() {
    if (child_ <= 0) return;
    ::close(release_);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

struct PresetsContention : test::ControlFixture {
  PresetsContention() {
    tp.dir.write(kFile, kStored);
    view().MachinePrefix = "M1";
  }
  fs::path presets() const { return tp.dir.path() / kFile; }
  std::string stored() const { return tp.dir.read(kFile); }
  std::vector<std::int16_t> marks(const StatusView& v) const {
    std::vector<std::int16_t> out;
    for (int i = 0; i < v.NumberOfTags; ++i) out.push_back(v.Tag(i));
    return out;
  }
  // A zoom press as the zoom key makes it: the view changes, then the mode's presets are saved.
  std::chrono::milliseconds press(StatusView& v, std::int16_t zoom) {
    const auto start = std::chrono::steady_clock::now();
    v.Zoom = zoom;
    const std::int16_t modus = v.Modus;
    IniSchreiben(process, v, modus);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }
};

TEST_F(PresetsContention, AHeldLockNeitherFreezesAPressNorLetsTheDefaultsOverTheFile) {
  ForeignHolder holder(presets());
  ASSERT_TRUE(holder.holding());

  // The start cannot read the file: the defaults show, and the panel knows that they are not the file's.
  IniLesen(process, view(), kTrue);
  EXPECT_EQ(view().Zoom, 60);
  EXPECT_EQ(view().NumberOfTags, 0);
  EXPECT_TRUE(presetsWaiting(view()));
  EXPECT_TRUE(tp.host.messages.empty());

  // Two presses while it is held: neither waits for the lock (the old wait was 3 s), nothing is
  // written, and the operator is told once.
  EXPECT_LT(press(view(), 30).count(), 1000);
  EXPECT_LT(press(view(), 15).count(), 1000);
  EXPECT_EQ(stored(), kStored);
  EXPECT_EQ(tp.host.messages, std::vector<std::string>{kPresetsNotSaved});
  EXPECT_FALSE(retryPresets(process, view()));
  EXPECT_EQ(stored(), kStored);

  // Once free, the host's retry saves the last choice into the file as it is: the stored marks,
  // sort order and start mode stay.
  holder.letGo();
  EXPECT_TRUE(retryPresets(process, view()));
  EXPECT_FALSE(presetsWaiting(view()));
  EXPECT_EQ(
      stored(),
      "[QMV_VazezeDur]\r\nModus=2\r\n[M1_QMV_Status]\r\nZoom=15\r\nNumberOfTags=3\r\nTag0=17\r\nTag1=9\r\n"
      "Tag2=4\r\nSort=true\r\n");
  EXPECT_EQ(view().Zoom, 15);
  EXPECT_EQ(marks(view()), (std::vector<std::int16_t>{17, 9, 4}));
  EXPECT_EQ(view().Sort, kTrue);
  EXPECT_EQ(tp.host.messages.size(), 1u);
}

TEST_F(PresetsContention, AStartThatCouldNotReadReadsAgainOnceTheFileIsFree) {
  ForeignHolder holder(presets());
  ASSERT_TRUE(holder.holding());
  view().Modus = 1;
  IniLesen(process, view(), kFalse);
  EXPECT_FALSE(retryPresets(process, view()));
  EXPECT_EQ(view().NumberOfTags, 0);
  holder.letGo();
  EXPECT_TRUE(retryPresets(process, view()));
  EXPECT_FALSE(presetsWaiting(view()));
  EXPECT_EQ(marks(view()), (std::vector<std::int16_t>{17, 9, 4}));
  EXPECT_EQ(view().Sort, kTrue);
  EXPECT_EQ(stored(), kStored);
  EXPECT_TRUE(tp.host.messages.empty());
}

// Two panels on one project, each with its own store: one unmarks, the other zooms; each save keeps
// the other's last choice, and each view takes it with its next save.
TEST_F(PresetsContention, TwoPanelsOnOneFileDoNotRevertEachOther) {
  test::TestPlatform otherPlatform;
  otherPlatform.files.setDriveRoot('C', tp.dir.path() / "drive_c");
  Process otherProcess(otherPlatform.platform);
  Control other(otherProcess);
  other.view.MachinePrefix = "M1";
  StatusView& a = view();
  StatusView& b = other.view;
  tp.dir.write(kFile, "[QMV_VazezeDur]\r\nModus=1\r\n" + kStored.substr(kStored.find("[M1")));
  IniLesen(process, a, kTrue);
  IniLesen(otherProcess, b, kTrue);

  // A unmarks fault 9 and sorts by count.
  a.Tag(1) = 4;
  a.Tag(2) = 0;
  a.NumberOfTags = 2;
  a.Sort = kFalse;
  IniSchreiben(process, a, 1);
  // B, which still shows the old marks, zooms in and marks fault 8.
  b.Zoom = 120;
  b.Tag(3) = 8;
  b.NumberOfTags = 4;
  IniSchreiben(otherProcess, b, 1);
  EXPECT_EQ(
      stored(),
      "[QMV_VazezeDur]\r\nModus=1\r\n[M1_QMV_Status]\r\nZoom=120\r\nNumberOfTags=3\r\nTag0=17\r\nTag1=4\r\n"
      "Tag2=8\r\nSort=false\r\n");
  EXPECT_EQ(marks(b), (std::vector<std::int16_t>{17, 4, 8}));
  EXPECT_EQ(b.Sort, kFalse);

  // A zooms out: B's zoom-in is not reverted before it, and A now shows B's mark.
  press(a, 30);
  EXPECT_EQ(marks(a), (std::vector<std::int16_t>{17, 4, 8}));
  EXPECT_EQ(a.Sort, kFalse);
  EXPECT_NE(stored().find("Zoom=30\r\nNumberOfTags=3\r\nTag0=17\r\nTag1=4\r\nTag2=8\r\nSort=false"),
            std::string::npos)
      << stored();
  EXPECT_TRUE(tp.reports.calls.empty());
  EXPECT_TRUE(otherPlatform.reports.calls.empty());
}

// Whoever may open the lock file may take it and keep every save out: it is the user's alone.
TEST_F(PresetsContention, TheLockFileIsTheUsersAlone) {
  const fs::path lock = presets().string() + ".lock";
  for (const bool old : {false, true}) {
    fs::remove(lock);
    if (old) {
      tp.dir.write(std::string(kFile) + ".lock", "");
      fs::permissions(lock, fs::perms(0644));
    }
    const mode_t mask = ::umask(0);
    IniLesen(process, view(), kTrue);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << (old ? "an older lock file" : "a new one");
  }
}

}  // namespace
}  // namespace qmv
