/*
 * Calls the show, resize and terminate handlers directly on a control built over a fake platform,
 * and reads the outcome from the view, the form elements and the platform's logs. No test here
 * runs UserControl_Initialize; the fixture's constructor sets the view, screen and runtime
 * variables by hand instead. Messages, reports and data calls collect in the platform, so the
 * counts in a test cover everything since its platform was built.
 */
#include "lifecycle/host_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace qmv {
namespace {

using Strings = std::vector<std::string>;

struct HostEvents : test::ControlFixture {
  HostEvents() {
    view().OcxName = "QMV_VazezeDur";
    view().Topic = "T";
    view().SelectedShift = 1;
    view().Modus = 2;
    view().NumberOfWarnings = 160;
    process.screen.ResolutionText = "1024";
    process.screen.ScaleX = 0.8f;
    process.screen.ScaleY = 0.75f;
    tp.variables.define("Ch-1.intern<.angewaehlteschicht>", Value::i16(1));
    tp.variables.define("tr1<.dateforarchive>", Value::text(""));
    tp.variables.define("parameter<.maschinenanzahl>", Value::i16(1));
  }
  void componentIni(const std::string& text) { tp.dir.write("QMV_VazezeDur/QMV_VazezeDur.ini", text); }
};

TEST_F(HostEvents, WithoutTheComponentsIniEveryFooterKeyIsOutOfUse) {
  view().MachineNumber = 0;
  UserControl_Show(control);
  // FooterKeys counts from 0 and keyCode from 1, so key i is entry i - 1. Together with the 1203
  // expected below for key 3 of machine 2, the codes fit 1000 + 100 * machine + key.
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(view().FooterKeys(i - 1).Enabled, kFalse);
    EXPECT_EQ(view().FooterKeys(i - 1).Picture, "Standard\\empty_1024.gif");
    EXPECT_EQ(ui().Fusszeile.keyCode(i), 1000 + i);
  }
  EXPECT_TRUE(tp.host.messages.empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(HostEvents, ShowReadsTheMachinesKeysShowsTheShiftKeysAndConnects) {
  view().MachineNumber = 2;
  componentIni("[Machine2]\r\nF3=TRUE\r\nF4=true\r\nF5=yes\r\n[Footer]\r\nF3=Keys\\k3.gif\r\n");
  // Hidden first, so that finding them visible proves that UserControl_Show showed them.
  for (auto& key : ui().SchichtTaste) key.setVisible(false);
  UserControl_Show(control);
  EXPECT_EQ(view().FooterKeys(2).Enabled, kTrue);
  EXPECT_EQ(view().FooterKeys(2).Picture, "Keys\\k3.gif");
  EXPECT_EQ(ui().Fusszeile.keyCode(3), 1203);
  // Key 4 is in use but has no picture: the operator is told.
  EXPECT_EQ(view().FooterKeys(3).Enabled, kTrue);
  ASSERT_EQ(tp.host.messages.size(), 1u);
  EXPECT_NE(tp.host.messages[0].find("'F4'"), std::string::npos);
  EXPECT_EQ(view().FooterKeys(4).Enabled, kFalse);  // only "true" in any case is true
  for (const auto& key : ui().SchichtTaste) EXPECT_TRUE(key.visible());
  // The shift's data objects are connected, and the footer follows the machine.
  ASSERT_EQ(tp.data.logs.size(), 2u);
  EXPECT_EQ(tp.data.logs[1]->calls, Strings{"Open T_1d!H41-J200"});
  EXPECT_TRUE(ui().Fusszeile.keyVisible(3));
}

TEST_F(HostEvents, ResizeKeepsTheControlAtTheFullPanel) {
  ui().surface.setWidth(100);
  ui().surface.setHeight(50);
  UserControl_Resize(control);
  // 19200 * 0.8 is 15360 and 15360 * 0.75 is 11520: the size comes from the screen's scale, not
  // from the size set before.
  EXPECT_EQ(ui().surface.width(), 19200 * 0.8f);
  EXPECT_EQ(ui().surface.height(), 15360 * 0.75f);
}

TEST_F(HostEvents, TerminateClosesBothObjectsAndTheReporterOnlyAfterReports) {
  for (bool reported : {false, true}) {
    SCOPED_TRACE(reported);
    // Each pass needs its own platform, since the data logs and the closed count add up over a
    // platform's life.
    test::TestPlatform platform;
    Process p(platform.platform);
    Control c(p);
    c.view.SchichtQmv = platform.data.create();
    c.view.DatenQmv = platform.data.create();
    if (reported) Procedure(p.errors, "HoleDaten").report(Fault::overflow());
    UserControl_Terminate(c);
    EXPECT_EQ(platform.data.logs[0]->calls, Strings{"Close"});
    EXPECT_EQ(platform.data.logs[1]->calls, Strings{"Close"});
    EXPECT_EQ(platform.data.logs[0]->alive + platform.data.logs[1]->alive, 0);
    EXPECT_EQ(platform.reports.closed, reported ? 1 : 0);
    EXPECT_EQ(p.errors.hasReporter(), false);
  }
}

TEST_F(HostEvents, TerminateOfAControlNeverShownReportsBothClosesAndEnds) {
  UserControl_Terminate(control);
  // No data objects were set, so both closes fail and are reported under the same name; the second
  // is still tried after the first has failed.
  EXPECT_EQ(tp.reports.procedures(), (Strings{"UserControl_Terminate", "UserControl_Terminate"}));
  // Those reports were made before the reporter was closed: it is closed.
  EXPECT_EQ(tp.reports.closed, 1);
}

}  // namespace
}  // namespace qmv
