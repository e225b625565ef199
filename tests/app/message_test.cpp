// The panel's message boxes: drawn by the page in its own look over the page as it is, answered by
// a touch key, and the operator's texts in his language.

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "app_support.h"
#include "view/panel_widget.h"

namespace qmv::test {
namespace {

class PanelMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = sampleRuntime(temp, 800, /*headless=*/false);
    runtime->start();
    runtime->show();
    runtime->settle();
    input = std::make_unique<panel::PanelInput>(*runtime, "");
    widget = std::make_unique<panel::PanelWidget>(*runtime, *input);
    widget->show();
    widget->grab();
  }
  Elements& ui() { return runtime->control().ui; }

  // Runs `action`; each message box it shows is handed to `look` while it waits, then answered
  // with its OK as a finger would. The texts of the boxes, in order.
  std::vector<std::string> answering(const std::function<void()>& action,
                                     const std::function<void(const QImage&)>& look) {
    std::vector<std::string> texts;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (widget->message().isEmpty()) return;
      const QImage shown = widget->grab().toImage();
      texts.push_back(widget->message().toStdString());
      look(shown);
      const QRect ok = widget->messageOkArea();
      ASSERT_FALSE(ok.isEmpty());
      widget->pressAt(ok.center());
    });
    poll.start();
    action();
    return texts;
  }

  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelInput> input;
  std::unique_ptr<panel::PanelWidget> widget;
};

// How many pixels of `img` inside `r` are of the colour `c`.
int count(const QImage& img, const QRect& r, QRgb c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) == c;
  return n;
}

TEST_F(PanelMessage, ABoxOfThePageWithAnErrorSignAndAKeyAsLargeAsThePanelsOwn) {
  QRect ok;
  const auto texts = answering([&] { runtime->host().messageBox("Picture 'x.gif' can not be loaded !"); },
                               [&](const QImage& img) {
                                 ok = widget->messageOkArea();
                                 // The error sign's red, and no desktop dialog over the page.
                                 EXPECT_GT(count(img, img.rect(), qRgb(208, 32, 32)), 100);
                                 EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                               });
  EXPECT_EQ(texts, std::vector<std::string>{"Picture 'x.gif' can not be loaded !"});
  const QRect key = widget->painter().pixels(ui().AuswahlTaste(1));
  EXPECT_GE(ok.height(), key.height());
  EXPECT_GE(ok.width(), key.width());
  EXPECT_TRUE(widget->message().isEmpty());  // answered
}

TEST_F(PanelMessage, WhileABoxWaitsThePageTakesNoOtherPress) {
  int clicks = 0;
  ui().ZoomTaste(2).onClick = [&](std::int16_t) { ++clicks; };
  const QPoint zoom = widget->painter().pixels(ui().ZoomTaste(2)).center();
  answering([&] { runtime->host().messageBox("one"); }, [&](const QImage&) { widget->pressAt(zoom); });
  EXPECT_EQ(clicks, 0);
  widget->grab();
  widget->pressAt(zoom);
  EXPECT_EQ(clicks, 1);
}

// An archived shift without its sheets: the control's boxes come over the page as the request left
// it (dialog closed, table emptied), and the date no longer names the shift shown before.
TEST_F(PanelMessage, AFailedArchiveRequestShowsItsBoxesOverThePageAsItIsNow) {
  ASSERT_TRUE(input->pressKey(ui().SchichtTaste(8)));
  widget->grab();
  ASSERT_TRUE(ui().QMVShiftSelect.visible());
  ASSERT_TRUE(ui().Nummer(1).visible());
  const QRect header = widget->painter().pixels(ui().Header);
  const auto texts = answering([&] { input->answerArchive("01012001"); },
                               [&](const QImage& shown) {
                                 EXPECT_FALSE(ui().QMVShiftSelect.visible());
                                 EXPECT_FALSE(ui().Nummer(1).visible());
                                 // What the page shows is the model now, with the box over it; the header's
                                 // clock aside.
                                 panel::PanelPainter painter(runtime->paths(), panel::QtHost::kTwipsPerPixel);
                                 QImage expected = panel::renderPage(*runtime, painter);
                                 QPainter p(&expected);
                                 panel::PaintContext ctx = panel::pageContext(*runtime, painter);
                                 ctx.message = widget->message();
                                 painter.paintMessage(p, ui(), ctx, nullptr);
                                 p.end();
                                 QImage got = shown.convertToFormat(QImage::Format_RGB32);
                                 QPainter blank(&got);
                                 blank.fillRect(header, Qt::black);
                                 blank.end();
                                 QPainter blankExpected(&expected);
                                 blankExpected.fillRect(header, Qt::black);
                                 blankExpected.end();
                                 EXPECT_TRUE(got == expected) << widget->message().toStdString();
                               });
  EXPECT_EQ(texts, (std::vector<std::string>{"QMV Shift Fault 'new shift'", "QMV Data Fault 'new shift'"}));
  EXPECT_EQ(ui().DatumAnzeige.caption(), "");
  EXPECT_EQ(ui().ZeitAnzeige.caption(), "");
}

TEST_F(PanelMessage, APageNotShownWritesItsBoxesToTheLogAndGoesOn) {
  widget->hide();
  runtime->host().messageBox("nobody sees it");  // returns at once
  EXPECT_TRUE(widget->message().isEmpty());
}

TEST_F(PanelMessage, BoxesOfTheStartWaitForThePage) {
  TempDir other;
  auto early = sampleRuntime(other, 800, /*headless=*/false);
  early->host().messageBox("before the page");
  panel::PanelInput earlyInput(*early, "");
  panel::PanelWidget page(*early, earlyInput);
  page.grab();
  EXPECT_TRUE(page.message().isEmpty());  // not before the page is shown
  page.show();
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (page.message().isEmpty()) return;
    seen = page.message() == QStringLiteral("before the page");
    page.grab();
    page.pressAt(page.messageOkArea().center());
  });
  poll.start(5);
  for (int k = 0; k < 50 && !seen; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(page.message().isEmpty());
}

}  // namespace
}  // namespace qmv::test
