// A finger on the panel does what the mouse does: a key shows pressed while held and clicks when
// lifted on it; and a page shown full screen on a screen of another size takes presses where it is
// drawn.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <memory>

#include "app_support.h"
#include "view/panel_widget.h"

namespace qmv::test {
namespace {

// The widget refers to the input and the runtime, and is declared after both so that it is
// destroyed before them.
class PanelTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = sampleRuntime(temp);
    runtime->start();
    input = std::make_unique<panel::PanelInput>(*runtime, "");
    widget = std::make_unique<panel::PanelWidget>(*runtime, *input);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    // Static, so that all tests of this fixture share one registered touch device instead of
    // adding another at every SetUp.
    static QPointingDevice* device = QTest::createTouchDevice();
    touch = device;
    // Takes the place of the key's own handler: a click is only recorded by its index, here 2.
    key().onClick = [this](std::int16_t i) { clicks.push_back(i); };
  }
  forms::Key& key() { return runtime->control().ui.ZoomTaste(2); }
  // In pixels of the page, not of the widget. Positions taken from it go through toWidget before
  // they are used in events.
  QRect keyRect() { return widget->painter().pixels(key()); }
  // The key's top left pixel as the widget shows it: the bevel's light or, pressed, its shadow.
  QRgb corner() { return widget->grab().toImage().pixel(widget->toWidget(keyRect().topLeft())); }

  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelInput> input;
  std::unique_ptr<panel::PanelWidget> widget;
  QPointingDevice* touch = nullptr;
  std::vector<int> clicks;
};

TEST_F(PanelTouch, AKeyShowsPressedWhileTouchedAndClicksWhenLifted) {
  const QRgb raised = corner();
  const QPoint at = widget->toWidget(keyRect().center());
  // The sequence object sends its event when it is destroyed at the end of the statement, so each
  // such line is one complete touch event, handled before the next line runs.
  QTest::touchEvent(widget.get(), touch).press(0, at);
  EXPECT_NE(corner(), raised) << "no pressed look while the finger is down";
  EXPECT_TRUE(clicks.empty()) << "the key acted before it was let go";
  // A small slip of the finger that stays on the key must still count as a click.
  QTest::touchEvent(widget.get(), touch).move(0, at + QPoint(2, 1));
  QTest::touchEvent(widget.get(), touch).release(0, at + QPoint(2, 1));
  EXPECT_EQ(clicks, std::vector<int>{2});
  EXPECT_EQ(corner(), raised);
}

TEST_F(PanelTouch, AFingerThatSlidesOffOrIsCancelledDoesNotClick) {
  const QRgb raised = corner();
  const QPoint at = widget->toWidget(keyRect().center());
  // Four key heights below the key's centre, well outside its edge.
  const QPoint away = widget->toWidget(keyRect().center() + QPoint(0, 4 * keyRect().height()));
  QTest::touchEvent(widget.get(), touch).press(0, at);
  EXPECT_NE(corner(), raised);
  QTest::touchEvent(widget.get(), touch).move(0, away);
  QTest::touchEvent(widget.get(), touch).release(0, away);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(corner(), raised);

  QTest::touchEvent(widget.get(), touch).press(0, at);
  EXPECT_NE(corner(), raised);
  QTouchEvent cancel(QEvent::TouchCancel, touch);
  QApplication::sendEvent(widget.get(), &cancel);
  EXPECT_EQ(corner(), raised) << "a cancelled touch left the key pressed";
  // The finger is lifted over the key, but the cancel has already ended the touch, so this release
  // must not click.
  QTest::touchEvent(widget.get(), touch).release(0, at);
  EXPECT_TRUE(clicks.empty());
  // A second finger does not take over from the first.
  QTest::touchEvent(widget.get(), touch).press(0, away);
  // Finger 0 is listed as stationary because a touch event carries every finger that is down. It
  // landed beside the key and stays the one followed, so finger 1 pressing and leaving the key has
  // no effect.
  QTest::touchEvent(widget.get(), touch).stationary(0).press(1, at);
  QTest::touchEvent(widget.get(), touch).stationary(0).release(1, at);
  QTest::touchEvent(widget.get(), touch).release(0, away);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(PanelTouch, AFullScreenOfAnotherSizeShowsThePageScaledAndTakesPressesOnIt) {
  widget->setFillsScreen(true);
  widget->resize(1920, 1080);
  const QRectF area = widget->pageArea();
  EXPECT_EQ(area.height(), 1080);
  // The height limits the scale: 1080 / 1024 makes the 1280 pixel page 1350 wide and leaves a
  // margin of 285 on either side. The tolerance of 1 allows for rounding.
  EXPECT_NEAR(area.width(), 1080.0 * 1280 / 1024, 1);
  EXPECT_NEAR(area.left(), (1920 - area.width()) / 2, 1);
  const QImage shown = widget->grab().toImage();
  EXPECT_EQ(shown.pixel(5, 540), qRgb(0, 0, 0));  // the margin
  // Worked out after the resize, since the mapping depends on the widget's present size.
  const QPoint at = widget->toWidget(keyRect().center());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &e);
  }
  QTest::touchEvent(widget.get(), touch).press(0, at);
  QTest::touchEvent(widget.get(), touch).release(0, at);
  // One click from the mouse and one from the finger. A touch that was also handled as a mouse
  // press would add a third.
  EXPECT_EQ(clicks, (std::vector<int>{2, 2}));
}

TEST_F(PanelTouch, EscAndCtrlQCloseTheWindowAndTerminateTheControl) {
  runtime->show();
  runtime->settle();
  // The data must be there first, or its absence after the key would say nothing about the control
  // being terminated.
  ASSERT_TRUE(runtime->control().view.DatenQmv);
  widget->addExitKeys();
  for (const QKeyCombination keys :
       {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_Q)}) {
    // Shown and activated in each round, because the key of the round before has closed the window
    // and key presses are meant for an active one.
    widget->show();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    QTest::keyClick(widget.get(), keys.key(), keys.keyboardModifiers());
    EXPECT_FALSE(widget->isVisible()) << QKeySequence(keys).toString().toStdString();
    EXPECT_FALSE(runtime->control().view.DatenQmv) << "the control was not terminated";
  }
}

}  // namespace
}  // namespace qmv::test
