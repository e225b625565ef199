// The control as a widget of someone else's application: it starts, shows the shift when shown,
// and hands the footer keys over.

#include "embed/status_panel.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app_support.h"
#include "embed/status_panel_inside.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

TEST(StatusPanel, ShowsTheShiftOnceShownAndHandsOverTheFooterKeys) {
  ensureApplication();
  TempDir temp;
  const fs::path project = temp.path() / "project";
  fs::copy(sampleProject(), project, fs::copy_options::recursive);
  fs::remove(project / "drive_c" / "TovinPresets.ini");

  QWidget window;
  auto* panel = new panel::StatusPanel(project, &window);
  std::vector<int> codes;
  int exits = 0;
  QObject::connect(panel, &panel::StatusPanel::footerKey, [&](int code) { codes.push_back(code); });
  QObject::connect(panel, &panel::StatusPanel::exitRequested, [&] { ++exits; });
  Elements& ui = panel->inside().runtime.control().ui;
  EXPECT_EQ(ui.DatumAnzeige.caption(), "");  // no data before it is shown
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(ui.DatumAnzeige.caption(), "27.12.2022");
  EXPECT_EQ(panel->inside().page->size(), QSize(1280, 1024));
  panel->inside().page->grab();  // painted: the footer keys can be pressed

  const QRect footer = panel->inside().page->painter().pixels(ui.Fusszeile);
  const auto slot = [&](int key) {
    return QPoint(footer.left() + footer.width() * (2 * key - 1) / 22, footer.center().y());
  };
  panel->inside().page->pressAt(slot(4));
  EXPECT_EQ(codes, std::vector<int>{1104});
  EXPECT_EQ(exits, 0);
  panel->inside().page->pressAt(slot(11));
  EXPECT_EQ(codes, (std::vector<int>{1104, 1111}));
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(panel->inside().runtime.control().view.DatenQmv)
      << "the exit key did not terminate the control";
}

}  // namespace
}  // namespace qmv::test
