// The page as the operator sees it: pixels where elements must be, and presses that reach them.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QMouseEvent>
#include <algorithm>

#include "app_support.h"
#include "platform/fault.h"
#include "view/panel_widget.h"

namespace qmv::test {
namespace {

using forms::rgb;

QRgb qrgb(std::int32_t c) { return qRgb(forms::red(c), forms::green(c), forms::blue(c)); }

class PanelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = sampleRuntime(temp);
    runtime->start();
    painter = std::make_unique<panel::PanelPainter>(runtime->paths(), panel::QtHost::kTwipsPerPixel);
  }
  Elements& ui() { return runtime->control().ui; }
  QImage render() { return panel::renderPage(*runtime, *painter); }
  QRect px(const forms::Element& e) { return painter->pixels(e); }

  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelPainter> painter;
};

TEST_F(PanelRender, KeysShowTheirFourColoursAndLatchWhenPressed) {
  forms::Key& k = ui().AuswahlTaste(2);
  k.setBaseColor(rgb(10, 20, 30));
  k.setLightColor(rgb(40, 50, 60));
  k.setHighlightColor(rgb(250, 240, 230));
  k.setShadowColor(rgb(5, 5, 5));
  k.setPressed(false);
  const QRect r = px(k);
  QImage img = render();
  EXPECT_EQ(img.pixel(r.left(), r.top()), qRgb(250, 240, 230));          // highlight, top left
  EXPECT_EQ(img.pixel(r.left() + 1, r.top() + 1), qRgb(40, 50, 60));     // light, inside it
  EXPECT_EQ(img.pixel(r.right(), r.bottom()), qRgb(5, 5, 5));            // shadow, bottom right
  EXPECT_EQ(img.pixel(r.left() + 3, r.center().y()), qRgb(10, 20, 30));  // face, beside the picture

  k.setPressed(true);
  img = render();
  EXPECT_EQ(img.pixel(r.left(), r.top()), qRgb(5, 5, 5));  // sunken: the shadow moves to the top left
  EXPECT_EQ(img.pixel(r.right(), r.bottom()), qRgb(250, 240, 230));
}

TEST_F(PanelRender, ADisabledKeyShowsItsPictureGreyed) {
  forms::Key& status = ui().AuswahlTaste(1);
  ASSERT_TRUE(status.picture()) << "the generated status picture was not loaded";
  auto reddest = [&](const QImage& img) {
    int best = 0;
    const QRect r = px(status);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = img.pixelColor(x, y);
        best = std::max(best, c.red() - std::max(c.green(), c.blue()));
      }
    return best;
  };
  status.setEnabled(true);
  EXPECT_GT(reddest(render()), 120);  // the red bell
  status.setEnabled(false);
  EXPECT_LT(reddest(render()), 30);
}

TEST_F(PanelRender, ShapesFillTheirRectangleAndInvisibleOnesAreNotDrawn) {
  forms::Shape& bar = ui().BalkenZeit(3);
  bar.setVisible(true);
  bar.setLeft(8225);
  bar.setWidth(3000);
  bar.setFillColor(rgb(200, 0, 100));
  bar.setBorderColor(rgb(200, 0, 100));
  const QPoint mid = px(bar).center();
  EXPECT_EQ(render().pixel(mid), qRgb(200, 0, 100));
  bar.setVisible(false);
  EXPECT_NE(render().pixel(mid), qRgb(200, 0, 100));
}

TEST_F(PanelRender, OpaqueLabelsPaintTheirBackgroundTransparentOnesDoNot) {
  forms::Label& date = ui().DatumAnzeige;  // opaque grey by design
  date.setCaption("");
  forms::Label& label = ui().Nummer(5);
  label.setVisible(true);
  label.setCaption("");
  label.setBackColor(rgb(1, 2, 3));
  label.setOpaque(false);
  const QImage before = render();
  EXPECT_EQ(before.pixel(px(date).center()), qrgb(date.backColor()));
  const QPoint p = px(label).center();
  EXPECT_NE(before.pixel(p), qRgb(1, 2, 3));
  label.setOpaque(true);
  EXPECT_EQ(render().pixel(p), qRgb(1, 2, 3));
}

TEST_F(PanelRender, LabelTextTakesItsColourAndAlignment) {
  forms::Label& label = ui().Zahl(2);
  label.setVisible(true);
  label.setCaption("1");
  label.setForeColor(rgb(255, 0, 255));
  auto inkColumns = [&](const QImage& img) {
    const QRect r = px(label);
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (img.pixel(x, y) == qRgb(255, 0, 255)) {
          if (first < 0) first = x;
          last = x;
        }
    return std::make_pair(first - r.left(), r.right() - last);
  };
  label.setAlignment(forms::Alignment::Right);
  const auto right = inkColumns(render());
  ASSERT_GE(right.first, 0) << "no text drawn";
  EXPECT_LT(right.second, right.first);  // the text hugs the right edge
  label.setAlignment(forms::Alignment::Left);
  const auto left = inkColumns(render());
  EXPECT_LT(left.first, left.second);
}

// Where a label's text of colour (255, 0, 255) has ink: its first and last column, its rows, and the
// top of the ink in its last few columns.
struct Ink {
  int first = -1, last = -1, top = 1 << 20, bottom = -1, endTop = 1 << 20;
};

TEST_F(PanelRender, ALongDesignationEndsInAnEllipsisInsideItsColumn) {
  forms::Label* label = &ui().Bezeichnung(3);
  QRect r;
  const auto show = [&](forms::Label& l, const std::string& text) {
    label = &l;
    l.setVisible(true);
    l.setForeColor(rgb(255, 0, 255));
    l.setCaption(text);
    r = px(l);
  };
  const auto ink = [&](const QImage& img) {
    Ink k;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (img.pixel(x, y) == qRgb(255, 0, 255)) {
          if (k.first < 0) k.first = x;
          k.last = x;
          k.top = std::min(k.top, y);
          k.bottom = std::max(k.bottom, y);
        }
    for (int x = k.last - 3; x <= k.last; ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (img.pixel(x, y) == qRgb(255, 0, 255)) k.endTop = std::min(k.endTop, y);
    return k;
  };
  const std::string whole = "Etikettierer 1: Motorschutzschalter ausgeloest, Antrieb Hubeinheit blockiert";
  show(ui().Bezeichnung(3), whole);
  const Ink cut = ink(render());
  ASSERT_GE(cut.last, 0) << "no text drawn";
  EXPECT_LT(cut.last, r.right() - 1) << "the text runs to the column's edge";
  // The ellipsis' dots sit on the base line: the last letters have no ink in the upper half.
  EXPECT_GT(cut.endTop, (cut.top + cut.bottom) / 2);
  EXPECT_EQ(label->caption(), whole);  // the dump keeps the whole text

  show(ui().Bezeichnung(3), "Not-Aus");  // a short one is drawn as it is, ending in a tall letter
  const Ink fits = ink(render());
  EXPECT_LT(fits.endTop, (fits.top + fits.bottom) / 2);

  // A figure a little wider than its narrow column shows whole, inside the column.
  show(ui().Zeit(2), "00:13:08");
  const Ink figure = ink(render());
  EXPECT_GT(figure.first, r.left());
  EXPECT_LT(figure.last, r.right());
  EXPECT_LT(figure.endTop, (figure.top + figure.bottom) / 2) << "the figure ends in dots";
}

TEST_F(PanelRender, TheBackgroundPictureLiesUnderEverythingFromTheOrigin) {
  const forms::PicturePtr pic = ui().surface.picture();
  ASSERT_TRUE(pic && pic->native);
  const QImage background = panel::imageOf(*pic);
  EXPECT_EQ(background.size(), QSize(1280, 1024));
  const QImage img = render();
  // The left frame line of the table, where no element lies over the picture.
  const QPoint frame(10, 500);
  EXPECT_EQ(img.pixel(frame), background.pixel(frame));
  EXPECT_NE(img.pixel(frame), qrgb(ui().surface.backColor()));
}

TEST_F(PanelRender, HeaderStripAndHeadingAreDrawn) {
  const QImage img = render();
  const QRect header = px(ui().Header);
  EXPECT_EQ(header.size(), QSize(1280, 104));
  EXPECT_EQ(img.pixel(header.width() / 3, 3), qRgb(36, 48, 72));
  // The heading: its background colour, with text of its fore colour in it.
  const QRect heading = px(ui().Ueberschrift);
  EXPECT_EQ(img.pixel(heading.left() + 2, heading.top() + 2), qrgb(ui().Ueberschrift.backColor()));
  int ink = 0;
  for (int x = heading.left(); x <= heading.right(); ++x)
    if (img.pixel(x, heading.center().y()) == qrgb(ui().Ueberschrift.foreColor())) ++ink;
  EXPECT_GT(ink, 5) << "the heading's text is missing";
}

TEST_F(PanelRender, FooterKeysShowTheirPicturesWhenVisible) {
  forms::Footer& footer = ui().Fusszeile;
  footer.setKeyPicture(11, "Standard\\F_Exit_1280.gif");
  const QRect r = px(footer);
  const QPoint slot11(r.left() + r.width() * 21 / 22, r.center().y());
  footer.setKeyVisible(11, false);
  const QColor hidden = render().pixelColor(slot11);
  footer.setKeyVisible(11, true);
  const QColor shown = render().pixelColor(slot11);
  EXPECT_NE(hidden, shown);
  EXPECT_GT(shown.red(), shown.green() + 60);  // the red exit key
}

TEST_F(PanelRender, PageHasThePanelSizeAtEachResolution) {
  for (auto [res, size] :
       {std::pair{800, QSize(800, 600)}, {1024, QSize(1024, 768)}, {1280, QSize(1280, 1024)}}) {
    TempDir t;
    auto r = sampleRuntime(t, res);
    r->start();
    EXPECT_EQ(panel::renderPage(*r, *painter).size(), size) << res;
  }
}

// --- presses ----------------------------------------------------------------------------------------

class PanelPress : public PanelRender {
 protected:
  void SetUp() override {
    PanelRender::SetUp();
    input = std::make_unique<panel::PanelInput>(*runtime, "");
    widget = std::make_unique<panel::PanelWidget>(*runtime, *input);
    widget->grab();  // paints once, so the press areas are known
  }
  void press(QPoint p) {
    widget->pressAt(p);
    widget->grab();
  }
  std::unique_ptr<panel::PanelInput> input;
  std::unique_ptr<panel::PanelWidget> widget;
};

TEST_F(PanelPress, AKeyRaisesItsClickOnlyWhenUsable) {
  std::vector<int> clicks;
  forms::Key& k = ui().ZoomTaste(2);
  k.onClick = [&](std::int16_t i) { clicks.push_back(i); };
  k.setEnabled(true);
  k.setOperable(true);
  press(px(k).center());
  k.setOperable(false);
  widget->grab();
  press(px(k).center());
  k.setOperable(true);
  k.setEnabled(false);
  widget->grab();
  press(px(k).center());
  EXPECT_EQ(clicks, std::vector<int>{2});
  // A key nobody listens to: nothing happens.
  press(px(ui().SortTaste(1)).center());
}

TEST_F(PanelPress, ScrollBarArrowsAndTrackMoveThePosition) {
  forms::ScrollBar& bar = ui().ScrollBar;
  bar.setVisible(true);
  bar.setRange(40);
  bar.setPosition(1);
  std::vector<int> events;
  bar.onNeuePos = [&](std::int16_t p) { events.push_back(p); };
  widget->grab();
  const QRect r = px(bar);
  const QPoint up(r.center().x(), r.top() + 3), down(r.center().x(), r.bottom() - 3);
  press(up);  // already at the top: no event
  press(down);
  press(QPoint(r.center().x(), r.bottom() - r.width() - 5));  // the track below the thumb: a page
  press(down);                                                // the last position is 22
  press(up);
  EXPECT_EQ(events, (std::vector<int>{2, 21, 22, 21}));
  EXPECT_EQ(bar.position(), 21);
}

TEST_F(PanelPress, DraggingTheThumbRaisesEachNewPositionOnce) {
  forms::ScrollBar& bar = ui().ScrollBar;
  bar.setVisible(true);
  bar.setRange(40);  // positions 1..22
  bar.setPosition(1);
  std::vector<int> events;
  bar.onNeuePos = [&](std::int16_t p) { events.push_back(p); };
  widget->grab();
  const QRect r = px(bar);
  const auto send = [&](QEvent::Type type, QPoint at) {
    QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &e);
  };
  // The thumb stands at the top of the track, below the up arrow.
  const QPoint start(r.center().x(), r.top() + r.width() + 5);
  send(QEvent::MouseButtonPress, start);
  for (int y = start.y(); y <= r.bottom(); y += 3) send(QEvent::MouseMove, QPoint(start.x(), y));
  const int back = start.y() + (r.bottom() - start.y()) / 3;  // a third of the way down again
  for (int y = r.bottom(); y >= back; y -= 3) send(QEvent::MouseMove, QPoint(start.x(), y));
  send(QEvent::MouseButtonRelease, QPoint(start.x(), back));
  send(QEvent::MouseMove, QPoint(start.x(), start.y()));  // released: the thumb stays
  ASSERT_FALSE(events.empty());
  for (std::size_t k = 1; k < events.size(); ++k) EXPECT_NE(events[k], events[k - 1]) << k;
  EXPECT_NE(std::find(events.begin(), events.end(), 22), events.end());  // reached the end
  EXPECT_EQ(bar.position(), events.back());
  EXPECT_LT(events.back(), 22);  // and came back up
  EXPECT_GT(events.back(), 1);
}

TEST_F(PanelPress, AKeyShowsPressedWhileHeld) {
  forms::Key& k = ui().ZoomTaste(2);
  const QRect r = px(k);
  const QRgb released = widget->grab().toImage().pixel(r.topLeft());
  QMouseEvent press(QEvent::MouseButtonPress, r.center(), widget->mapToGlobal(r.center()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget.get(), &press);
  EXPECT_NE(widget->grab().toImage().pixel(r.topLeft()), released);  // sunken: the bevel turns
  QMouseEvent release(QEvent::MouseButtonRelease, r.center(), widget->mapToGlobal(r.center()), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget.get(), &release);
  EXPECT_EQ(widget->grab().toImage().pixel(r.topLeft()), released);
}

TEST_F(PanelPress, LanguageKeysSwitchTheTextsAndTellTheControl) {
  ASSERT_GE(runtime->texts().languages().size(), 2u) << "the sample needs two languages";
  int changes = 0;
  ui().Header.onSpracheGeandert = [&](std::int16_t) { ++changes; };
  const std::string before = runtime->texts().language();
  const std::string other = runtime->texts().languages()[before == runtime->texts().languages()[0] ? 1 : 0];
  // The language keys stand in the header's left part, in the order of languages().
  const QRect h = px(ui().Header);
  const int pad = h.height() / 8, key = h.height() - 2 * pad;
  const int index = other == runtime->texts().languages()[0] ? 0 : 1;
  press(QPoint(h.left() + pad + index * (key * 5 / 4 + 1 + pad / 2) + key / 2, h.center().y()));
  EXPECT_EQ(runtime->texts().language(), other);
  EXPECT_EQ(changes, 1);
}

// A link `t`/out to `folder`, and the name of `file` through it.
std::string linkOut(const TempDir& t, const std::filesystem::path& folder, const std::string& file) {
  std::filesystem::create_directory_symlink(std::filesystem::absolute(folder), t.path() / "out");
  return (t.path() / "out" / file).string();
}

TEST(QtHost, PicturesLoadOrFailAsFileNotFound) {
  ensureApplication();
  TempDir t;
  panel::QtHost host(t.path(), true);
  const auto gif = t.path() / "QMV_VazezeDur_Status_1280.gif";
  std::filesystem::copy_file(sampleProject() / "QMV_VazezeDur" / "QMV_VazezeDur_Status_1280.gif", gif);
  const forms::PicturePtr pic = host.loadPicture(gif.string());
  ASSERT_TRUE(pic && pic->native);
  EXPECT_EQ(pic->width, 44);
  EXPECT_EQ(pic->height, 44);
  EXPECT_EQ(pic->path, gif.string());
  for (const std::string& bad :
       {(t.path() / "missing.gif").string(), t.write("broken.bmp", "not a picture").string(),
        // Outside the project, or through a link leading out of it, nothing is read.
        (sampleProject() / "QMV_VazezeDur" / "QMV_VazezeDur_Status_1280.gif").string(),
        linkOut(t, sampleProject() / "QMV_VazezeDur", "QMV_VazezeDur_Status_1280.gif")}) {
    try {
      host.loadPicture(bad);
      ADD_FAILURE() << bad << " loaded";
    } catch (const Fault& f) {
      EXPECT_EQ(f.number(), err::kFileNotFound) << bad;
    }
  }
}

// A little-endian bitmap file of `image`: 24 or 32 bits a pixel, rows bottom-up or (`topDown`) not.
QByteArray bitmapFile(const QImage& image, int bits, bool topDown) {
  const int stride = (image.width() * bits + 31) / 32 * 4;
  QByteArray b(54 + stride * image.height(), '\0');
  auto put = [&](int at, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<std::uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(image.width()), 4);
  put(22, static_cast<std::uint32_t>(topDown ? -image.height() : image.height()), 4);
  put(26, 1, 2);
  put(28, static_cast<std::uint32_t>(bits), 2);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      const int at = 54 + (topDown ? y : image.height() - 1 - y) * stride + x * bits / 8;
      put(at, static_cast<std::uint32_t>(qBlue(c) | qGreen(c) << 8 | qRed(c) << 16), 3);
    }
  return b;
}

TEST(QtHost, BitmapsLoadAsQtReadsThem) {
  ensureApplication();
  TempDir t;
  panel::QtHost host(t.path(), true);
  QImage image(13, 7, QImage::Format_RGB32);  // an odd width: each row is padded
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 19, y * 36, (x * y) % 256));
  const auto file = [&](const std::string& name, const QByteArray& bytes) {
    return t.write(name, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))).string();
  };
  QByteArray indexed;
  {
    QBuffer buffer(&indexed);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_Indexed8).save(&buffer, "BMP");
  }
  const QByteArray whole = bitmapFile(image, 24, false);
  // Exactly the image, or (a paletted one, one cut short) as Qt reads it; of the short one, whose
  // top row is missing, Qt leaves that row undefined.
  const std::vector<std::pair<std::string, bool>> cases = {
      {file("bottom_up.bmp", whole), true},
      {file("top_down.bmp", bitmapFile(image, 32, true)), true},
      {file("UPPER.BMP", bitmapFile(image, 24, true)), true},
      {file("indexed.bmp", indexed), false},
      {file("short.bmp", whole.left(whole.size() - 40)), false}};
  for (const auto& [path, exact] : cases) {
    SCOPED_TRACE(path);
    const forms::PicturePtr pic = host.loadPicture(path);
    ASSERT_TRUE(pic);
    EXPECT_EQ(QSize(pic->width, pic->height), image.size());
    const QImage loaded = panel::imageOf(*pic);
    const QImage qt = QImageReader(QString::fromStdString(path)).read();
    ASSERT_EQ(loaded.size(), image.size());
    ASSERT_EQ(qt.size(), image.size());
    for (int y = path.find("short") == std::string::npos ? 0 : 1; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(loaded.pixel(x, y), qt.pixel(x, y)) << x << "," << y;
        if (exact) {
          EXPECT_EQ(loaded.pixel(x, y), image.pixel(x, y));
        }
      }
  }
}

}  // namespace
}  // namespace qmv::test
