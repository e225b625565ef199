// The runtime turns files changed by other programs into events, without polling.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>

#include "app_support.h"
#include "lifecycle/lifecycle.h"
#include "platform/fault.h"
#include "program/options.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

// Lets Qt's event loop run until `done` or the time is up.
template <typename F>
bool waitFor(F done, int ms = 1000) {
  // The condition is tested before events are first processed, so one that already holds returns
  // at once without running the loop.
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  // Asked once more after the loop, so a condition met by the last batch of events counts even if
  // the time ran out meanwhile.
  return done();
}

// Written beside the file and renamed over it, as a data-collection system rewrites its sheets.
void rewriteAtomically(const fs::path& file, const std::string& text) {
  // The temporary file lies in the same folder as its target, because a rename is atomic only
  // within one file system. For S.csv it is S.csv.tmp.
  const fs::path temp = file.string() + ".tmp";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file. The rename below therefore never exposes a half-written sheet.
  std::ofstream(temp, std::ios::binary) << text;
  fs::rename(temp, file);
}

// Gives each test its own project folder with one sheet and a variable file. The runtime is
// declared after the folder, so it is destroyed first, while the files it watches still exist.
class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    temp.write("Data/S.csv", "1\n");
    temp.write("hmi_variables.txt", "parameter<.aufloesung>=1280\nx=1\n");
    RuntimeConfig config;
    config.project = temp.path();
    runtime = std::make_unique<panel::PanelRuntime>(config, /*headless=*/true);
  }
  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
};

TEST_F(Runtime, ASheetRewrittenByAnotherProgramArrivesWithinASecond) {
  auto object = runtime->library().create();
  int events = 0;
  // Set before Open, so that the first event cannot slip by uncounted.
  object->OnNewData = [&] { ++events; };
  object->Open("S!A1", 0, 5000);
  ASSERT_TRUE(waitFor([&] { return events == 1; })) << "the first data after Open";
  Table t;
  // The rounds start at 2 because Open has already delivered event 1 for the content "1". From
  // then on the event count and the number in the sheet run together: round 3 writes 3, waits for
  // the third event and reads 3 from the cell.
  for (int round = 2; round <= 4; ++round) {
    // Each rename replaces the watched file; the next rewrite must still be seen.
    rewriteAtomically(temp.path() / "Data" / "S.csv", std::to_string(round) + "\n");
    ASSERT_TRUE(waitFor([&] { return events == round; })) << "rewrite " << round;
    object->GetData(0, t, -1, 1, 0);
    EXPECT_EQ(toInt16(t.at(0, 0)), round);
  }
  // A sheet that appears later is watched too.
  auto later = runtime->library().create();
  int laterEvents = 0;
  later->OnNewData = [&] { ++laterEvents; };
  temp.write("Data/T.csv", "1\n");
  // The condition is never true, so this just runs the event loop for 100 ms and its result is
  // ignored. Whatever the creation of T.csv sets off is handled before Open, and the counts below
  // start from a settled state.
  waitFor([] { return false; }, 100);
  later->Open("T!A1", 0, 5000);
  ASSERT_TRUE(waitFor([&] { return laterEvents == 1; }));
  rewriteAtomically(temp.path() / "Data" / "T.csv", "5\n");
  EXPECT_TRUE(waitFor([&] { return laterEvents == 2; }));
}

TEST_F(Runtime, ChangedVariableFileIsReadAgain) {
  // The file is first replaced by a rename and then, further down, overwritten in place. The
  // second change reaches the runtime only if it still follows the file at this path after the
  // first file was replaced.
  rewriteAtomically(temp.path() / "hmi_variables.txt", "parameter<.aufloesung>=1280\nx=2\n");
  EXPECT_TRUE(waitFor([&] { return toInt16(runtime->variables().ReadVariable("x")) == 2; }));
  std::ofstream(temp.path() / "hmi_variables.txt", std::ios::binary) << "x=3\n";
  EXPECT_TRUE(waitFor([&] { return toInt16(runtime->variables().ReadVariable("x")) == 3; }));
}

// Of the four sheets, one belongs to machine M2 and one has no date and shift in its name, so two
// remain. The selection puts the day first: 221226 with shift 01 becomes 26122201. The date
// outranks the shift in the order, so shift 01 of the 26th comes before shift 03 of the 25th.
TEST_F(Runtime, ArchiveDialogOffersTheArchivedSheetsNewestFirst) {
  temp.write("Data/QMV_M1_F(dM1_221225_03).csv", "");
  temp.write("Data/QMV_M1_F(dM1_221226_01).csv", "");
  temp.write("Data/QMV_M2_F(dM2_221227_01).csv", "");
  temp.write("Data/QMV_M1_1d.csv", "");
  runtime->control().view.Topic = "QMV_M1";
  runtime->control().view.MachinePrefix = "M1";
  // The largest signed 16-bit number, nearly 90 years in days, so the fixed 2022 dates do not drop
  // out of the archive as time passes.
  runtime->control().view.ArchivMaxAgeInDays = 32767;
  const auto entries = runtime->archiveEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].selection, "26122201");
  EXPECT_EQ(entries[1].selection, "25122203");
}

struct OptionCase {
  // Becomes the last part of the test's name, so it must be unique and may hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::string> args;
  std::string error;  // empty: accepted
};

class Options : public ::testing::TestWithParam<OptionCase> {};

// Compares the whole message, so rewording an error in the parser means changing its case here.
// The parsed values are not looked at; an accepted case only shows that no error came back.
TEST_P(Options, Parse) {
  const auto r = panel::parseOptions(GetParam().args);
  EXPECT_EQ(r.error, GetParam().error);
}

// Accepted command lines stand beside those refused for a bad value, a missing value or a missing
// companion option. Limits are tried from both sides: port 0 passes and 65536 does not. In the
// grab_time case "-5" must be taken as the option's value, not as another option.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    ::testing::Values(
        OptionCase{"defaults", {}, ""},
        OptionCase{
            "all", {"--project", "p", "--resolution", "800", "--snapshot", "a.png", "--dump", "a.json"}, ""},
        OptionCase{
            "resolution_1152", {"--resolution", "1152"}, "--resolution takes 800, 1024 or 1280, not 1152"},
        OptionCase{
            "resolution_text", {"--resolution", "12x"}, "--resolution takes 800, 1024 or 1280, not 12x"},
        OptionCase{"missing_value", {"--snapshot"}, "missing value after --snapshot"},
        OptionCase{"unknown", {"--colour", "red"}, "unknown option --colour"},
        OptionCase{"grab_time",
                   {"--grab", "g.png", "--grab-after-ms", "-5"},
                   "--grab-after-ms takes a number of milliseconds, not -5"},
        OptionCase{"export_key", {"--export-key", "2", "--export-folder", "x"}, ""},
        OptionCase{"export_exit_key",
                   {"--export-key", "11"},
                   "--export-key takes a footer key 1 to 10 (11 is the exit key), not 11"},
        OptionCase{"export_folder_alone", {"--export-folder", "x"}, "--export-folder goes with --export-key"},
        OptionCase{"web", {"--web-port", "0", "--web-bind", "0.0.0.0"}, ""},
        OptionCase{"web_operate", {"--web-port", "8080", "--web-operate", "--web-token-file", "t"}, ""},
        OptionCase{
            "web_port_range", {"--web-port", "65536"}, "--web-port takes a port 0 to 65535, not 65536"},
        OptionCase{"web_operate_without_token",
                   {"--web-port", "8080", "--web-operate"},
                   "--web-operate needs --web-token-file: operating is allowed with a token only"},
        OptionCase{"web_token_without_operate",
                   {"--web-port", "8080", "--web-token-file", "t"},
                   "--web-token-file goes with --web-operate (viewing needs no token)"},
        OptionCase{"web_bind_without_port",
                   {"--web-bind", "0.0.0.0"},
                   "--web-bind, --web-operate and --web-token-file go with --web-port"},
        OptionCase{
            "web_hosts", {"--web-port", "0", "--web-host", "panel-7", "--web-host", "panel-7.line"}, ""},
        OptionCase{"web_host_without_port", {"--web-host", "panel-7"}, "--web-host goes with --web-port"},
        OptionCase{"web_host_not_a_name",
                   {"--web-port", "0", "--web-host", "evil.example:80"},
                   "--web-host takes a host name, not evil.example:80"},
        OptionCase{"web_headless",
                   {"--web-port", "0", "--snapshot", "a.png"},
                   "--web-port serves a running panel, not --snapshot or --dump"},
        OptionCase{"mqtt",
                   {"--mqtt", "mqtts://broker:8883", "--mqtt-topic", "plant/qmv", "--mqtt-ca", "ca.pem",
                    "--mqtt-credentials", "c"},
                   ""},
        OptionCase{"mqtt_url",
                   {"--mqtt", "broker:1883"},
                   "--mqtt takes mqtt://HOST[:PORT] or mqtts://HOST[:PORT], not broker:1883"},
        OptionCase{"mqtt_wildcard_prefix",
                   {"--mqtt", "mqtt://b", "--mqtt-topic", "qmv/#"},
                   "--mqtt-topic takes topic levels without wildcards (such as plant/qmv), not qmv/#"},
        OptionCase{"mqtt_empty_level",
                   {"--mqtt", "mqtt://b", "--mqtt-topic", "plant//qmv"},
                   "--mqtt-topic takes topic levels without wildcards (such as plant/qmv), not plant//qmv"},
        OptionCase{"mqtt_topic_alone",
                   {"--mqtt-topic", "x"},
                   "--mqtt-topic, --mqtt-credentials and --mqtt-ca go with --mqtt"},
        OptionCase{"mqtt_ca_without_tls",
                   {"--mqtt", "mqtt://b", "--mqtt-ca", "ca.pem"},
                   "--mqtt-ca goes with an mqtts:// broker"},
        OptionCase{"mqtt_headless",
                   {"--mqtt", "mqtt://b", "--dump", "a.json"},
                   "--mqtt publishes a running panel, not --snapshot or --dump"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsMeaning, SnapshotAndDumpRunHeadless) {
  EXPECT_TRUE(panel::parseOptions({"--snapshot", "a.png"}).options.headless());
  EXPECT_TRUE(panel::parseOptions({"--dump", "a.json"}).options.headless());
  // Unlike the snapshot, a grab is taken from a panel that is not headless, though both options
  // name a picture file.
  EXPECT_FALSE(panel::parseOptions({"--grab", "a.png"}).options.headless());
  EXPECT_EQ(panel::parseOptions({"--resolution", "1024"}).options.resolution, 1024);
}

// Another process holds the presets file's lock for `ms`, from when this returns.
pid_t holdLock(const fs::path& presets, int ms) {
  // The pipe is a handshake: the parent blocks in read until the child reports on its lock, so the
  // lock is already held when this function returns.
  int held[2];
  if (::pipe(held) != 0) return -1;
  const pid_t child = ::fork();
  // The child never returns into the test program. It leaves through _exit, which skips the exit
  // handlers and buffered output inherited from the parent, and its end closes the descriptor and
  // so releases the lock.
  if (child == 0) {
    const int fd = ::open((presets.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(held[1], &ok, 1);
    ::usleep(static_cast<useconds_t>(ms) * 1000);
    ::_exit(0);
  }
  char ok = 'n';
  (void)!::read(held[0], &ok, 1);
  ::close(held[0]);
  ::close(held[1]);
  // On success the caller gets the child's process id and must collect it with waitpid.
  return ok == 'y' ? child : -1;
}

TEST(RuntimeEnd, AChoiceWaitingForThePresetsFileIsSavedAtTheEnd) {
  TempDir temp;
  auto runtime = sampleRuntime(temp);
  runtime->start();
  runtime->show();
  runtime->settle();
  const fs::path presets = temp.path() / "drive_c" / "TovinPresets.ini";
  // The 500 ms must outlast the click and the check after it, or the lock would be free before the
  // choice has to wait.
  const pid_t holder = holdLock(presets, 500);
  ASSERT_GT(holder, 0);
  runtime->control().ui.ZoomTaste(1).click();
  // Without this check the test could pass by an immediate save and show nothing about the end of
  // the program.
  ASSERT_TRUE(presetsWaiting(runtime->control())) << "the press did not wait for the lock";
  // Called while the choice is still waiting. Nothing below runs the event loop, so a save merely
  // put off to a later event would not be found in the file.
  runtime->terminate();
  ::waitpid(holder, nullptr, 0);
  EXPECT_NE(temp.read("drive_c/TovinPresets.ini").find("Zoom="), std::string::npos)
      << "the choice was lost at the end";
}

}  // namespace
}  // namespace qmv::test
