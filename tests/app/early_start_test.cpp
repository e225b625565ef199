// The control started on a thread of its own while the application is made, then taken over by
// the panel's runtime: the same page as a start on the GUI thread, nothing written meanwhile lost,
// its messages shown only once there is a panel to show them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_support.h"
#include "dump.h"
#include "platform/fault.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

// A copy of the sample project of its own, to write into.
class EarlyStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    fs::copy(sampleProject(), temp.path() / "p", fs::copy_options::recursive);
    fs::remove_all(project() / "log");
    config.project = project();
    config.resolution = 1280;
    config.headless = true;
  }
  fs::path project() const { return temp.path() / "p"; }

  static QByteArray dumpOf(panel::PanelRuntime& runtime) {
    return panel::dumpJson(runtime.control().ui, runtime.control().screen());
  }
  // The page of a runtime started the usual way, on this thread.
  QByteArray pageStartedHere() {
    panel::PanelRuntime runtime(config);
    runtime.start();
    runtime.show();
    runtime.settle();
    return dumpOf(runtime);
  }

  TempDir temp;
  panel::RuntimeConfig config;
};

TEST_F(EarlyStart, ShowsThePageAStartOnTheGuiThreadShows) {
  const QByteArray here = pageStartedHere();
  panel::PanelRuntime runtime(panel::startEarly(config).get());
  runtime.settle();
  EXPECT_EQ(dumpOf(runtime), here);
}

TEST_F(EarlyStart, CatchesUpWithFilesWrittenBeforeTheRuntimeWatchedThem) {
  std::unique_ptr<panel::ControlCore> core = panel::startEarly(config).get();
  const QByteArray asRead = panel::dumpJson(core->control().ui, core->control().screen());
  // Between the core's reading and the runtime's watching: other figures in the running sheet,
  // and a variable the HMI changed.
  const fs::path temporary = project() / "Data" / "rewrite.tmp";
  fs::copy_file(project() / "Data" / "QMV_M1_2d.csv", temporary);
  fs::rename(temporary, project() / "Data" / "QMV_M1_1d.csv");
  std::ofstream(project() / "hmi_variables.txt", std::ios::app) << "qmv_early_start_test=7\n";

  panel::PanelRuntime runtime(std::move(core));
  EXPECT_EQ(toInt16(runtime.variables().ReadVariable("qmv_early_start_test")), 7);
  const std::uint64_t before = runtime.deliveries();
  runtime.settle();
  EXPECT_GT(runtime.deliveries(), before) << "the rewritten sheet's data";
  EXPECT_NE(dumpOf(runtime), asRead);
}

TEST_F(EarlyStart, HoldsItsMessagesBackUntilTheRuntimeTakesIt) {
  // A key picture the project lacks: the control says so while it is created.
  fs::remove(project() / "QMV_VazezeDur" / "QMV_VazezeDur_Mark_1280.gif");
  testing::internal::CaptureStderr();
  std::unique_ptr<panel::ControlCore> core = panel::startEarly(config).get();
  const std::string beforeTakeOver = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  panel::PanelRuntime runtime(std::move(core));
  const std::string atTakeOver = testing::internal::GetCapturedStderr();
  EXPECT_EQ(beforeTakeOver.find("message:"), std::string::npos) << beforeTakeOver;
  EXPECT_NE(atTakeOver.find("message: Picture '"), std::string::npos) << atTakeOver;
  EXPECT_NE(atTakeOver.find("QMV_VazezeDur_Mark_1280.gif' can not be loaded !"), std::string::npos)
      << atTakeOver;
}

}  // namespace
}  // namespace qmv::test
