// A change repaints only where something changed, and what it repaints there is the page as a whole
// repaint would show it.

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <functional>

#include "app_support.h"
#include "view/panel_widget.h"

namespace qmv::test {
namespace {

using forms::rgb;

// The regions of the paint events a widget gets.
struct PaintRegions : QObject {
  std::vector<QRegion> regions;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }
};

class PanelRepaint : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = sampleRuntime(temp);
    runtime->start();
    runtime->show();
    runtime->settle();
    input = std::make_unique<panel::PanelInput>(*runtime, "");
    widget = std::make_unique<panel::PanelWidget>(*runtime, *input);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    QCoreApplication::processEvents();
    widget->installEventFilter(&paints);
  }
  Elements& ui() { return runtime->control().ui; }
  QImage render() { return panel::renderPage(*runtime, widget->painter()); }
  // Lets the widget see the change and repaint; the union of what it repainted.
  QRegion repainted() {
    paints.regions.clear();
    emit runtime->changed();
    QCoreApplication::processEvents();
    QRegion all;
    for (const QRegion& r : paints.regions) all += r;
    return all;
  }

  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelInput> input;
  std::unique_ptr<panel::PanelWidget> widget;
  PaintRegions paints;
};

struct Change {
  const char* name;
  std::function<void(Elements&)> apply;
  double mostOfPage;  // the largest share of the page the repaint may cover
};

TEST_F(PanelRepaint, OnlyTheChangedPlacesRepaintAndThereThePageIsAsAWholeRepaintShowsIt) {
  const std::vector<Change> changes = {
      {"a count", [](Elements& ui) { ui.Zahl(4).setCaption("99"); }, 0.01},
      {"a designation hidden", [](Elements& ui) { ui.Bezeichnung(7).setVisible(false); }, 0.02},
      {"a bar shrunk and moved",
       [](Elements& ui) {
         ui.BalkenZeit(2).setWidth(ui.BalkenZeit(2).width() / 3);
         ui.BalkenZeit(2).setTop(ui.BalkenZeit(2).top() + 30);
       },
       0.03},
      {"a key latched", [](Elements& ui) { ui.SortTaste(2).setPressed(!ui.SortTaste(2).pressed()); }, 0.01},
      {"a stripe recoloured", [](Elements& ui) { ui.HinterGrund(3).setFillColor(rgb(200, 30, 30)); }, 0.1},
      {"the same caption again", [](Elements& ui) { ui.Zahl(5).setCaption(ui.Zahl(5).caption()); }, 0.0},
      {"the archive dialog opened", [](Elements& ui) { ui.QMVShiftSelect.setVisible(true); }, 1.0},
  };
  const QRect header = widget->painter().pixels(ui().Header);  // its clock ticks on its own
  const QSize page = widget->painter().pageSize(ui());
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const QImage before = render();
    change.apply(ui());
    const QRegion area = repainted();
    const QImage after = render();
    // Every pixel that differs lies in the repainted area (the clock aside).
    const auto firstOutside = [&](const QImage& a, const QImage& b, const QRegion& allowed) {
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          const QPoint at(x, y);
          if (a.pixel(at) != b.pixel(at) && !header.contains(at) && !allowed.contains(at)) return at;
        }
      return QPoint(-1, -1);
    };
    EXPECT_EQ(firstOutside(before, after, area), QPoint(-1, -1)) << "changed but not repainted";
    double covered = 0;  // the clock's own repaint does not count against the change
    for (const QRect& r : area - QRegion(header)) covered += static_cast<double>(r.width()) * r.height();
    EXPECT_LE(covered, change.mostOfPage * page.width() * page.height() + 1);
    // Painting the area alone over the page as it was gives the page as it is.
    QImage patched = before;
    QPainter p(&patched);
    p.setClipRegion(area);
    const panel::PaintContext ctx = panel::pageContext(*runtime, widget->painter());
    panel::ElementHits hits;
    widget->painter().paintArea(p, ui(), ctx, area, hits);
    p.end();
    EXPECT_EQ(firstOutside(patched, after, QRegion()), QPoint(-1, -1)) << "the repainted area differs";
  }
}

TEST_F(PanelRepaint, KeysStayPressableWhereTheyWereNotRepainted) {
  std::vector<int> clicks;
  forms::Key& key = ui().ZoomTaste(1);
  key.onClick = [&](std::int16_t i) { clicks.push_back(i); };
  ui().Zahl(3).setCaption("7");  // a repaint elsewhere
  repainted();
  widget->pressAt(widget->painter().pixels(key).center());
  EXPECT_EQ(clicks, std::vector<int>{1});
  // A key that was hidden is no longer pressable, though nothing else was repainted.
  key.setVisible(false);
  repainted();
  widget->pressAt(widget->painter().pixels(key).center());
  EXPECT_EQ(clicks, std::vector<int>{1});
}

}  // namespace
}  // namespace qmv::test
