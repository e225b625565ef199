// What the table shows around its rows: the column titles in the operator's language over a
// background without them, a marked row's key, and the archive dialog opened on the shift shown.

#include <gtest/gtest.h>

#include <QDate>

#include "app_support.h"
#include "picture_set.h"
#include "view/panel_widget.h"

namespace qmv::test {
namespace {

std::vector<std::string> textsOf(const panel::ColumnCaptions& captions) {
  std::vector<std::string> out;
  for (const panel::ColumnCaption& c : captions.items) out.push_back(c.text.toStdString());
  return out;
}

// Pixels of `ink` inside `r`.
int inkIn(const QImage& img, const QRect& r, QRgb ink) {
  int n = 0;
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
      n += img.pixel(x, y) == ink;
  return n;
}

TEST(ColumnTitles, FollowTheModeAndTheLanguage) {
  TempDir temp;
  auto runtime = sampleRuntime(temp, 800);
  runtime->start();
  Control& c = runtime->control();
  struct Case {
    std::int16_t mode;
    const char* language;
    std::vector<std::string> titles;
  };
  for (const Case& k : {Case{1, "de", {"Nr.", "Bezeichnung", "Anzahl", "Zeit", "MTBF", "MPBF"}},
                        Case{1, "en", {"No.", "Designation", "Count", "Time", "MTBF", "MPBF"}},
                        Case{2, "en", {"No.", "Designation", "Count", "Time"}},
                        Case{3, "de", {"Nr.", "Bezeichnung", "Anzahl", "Zähler"}},
                        Case{3, "en", {"No.", "Designation", "Count", "Counter"}}}) {
    c.view.Modus = k.mode;
    runtime->texts().setLanguage(k.language);
    EXPECT_EQ(textsOf(panel::columnCaptions(c, runtime->texts())), k.titles) << k.mode << k.language;
  }
  c.view.Modus = 4;  // no mode, no titles
  EXPECT_TRUE(panel::columnCaptions(c, runtime->texts()).items.empty());
}

// The pictures carry no titles; the page writes them over them, and the English page others.
TEST(ColumnTitles, AreWrittenOverABackgroundWithoutThem) {
  const QRgb white = qRgb(255, 255, 255);
  for (int res : {800, 1024, 1280}) {
    TempDir temp;
    auto runtime = sampleRuntime(temp, res);
    runtime->start();
    panel::PanelPainter painter(runtime->paths(), panel::QtHost::kTwipsPerPixel);
    const panel::ColumnCaptions titles = panel::columnCaptions(runtime->control(), runtime->texts());
    ASSERT_EQ(titles.items.size(), 6U) << res;
    const QImage background =
        pictures::backgroundPicture(1, false, res).convertToFormat(QImage::Format_RGB32);
    const QImage german = panel::renderPage(*runtime, painter);
    runtime->texts().setLanguage("en");
    const QImage english = panel::renderPage(*runtime, painter);
    for (const panel::ColumnCaption& t : titles.items) {
      const QRect r = t.rect.adjusted(-2, 0, 2, 0);
      EXPECT_EQ(inkIn(background, r, white), 0) << res << " " << t.text.toStdString();
      EXPECT_GT(inkIn(german, r, white), 5) << res << " " << t.text.toStdString();
    }
    const QRect designation = titles.items[1].rect;
    EXPECT_NE(german.copy(designation), english.copy(designation)) << res;
    const QRect mtbf = titles.items[4].rect;
    EXPECT_EQ(german.copy(mtbf), english.copy(mtbf)) << res;  // the same word in both
  }
}

TEST(MarkKey, AMarkedRowsKeyIsFilled) {
  TempDir temp;
  auto runtime = sampleRuntime(temp, 800);
  runtime->start();
  panel::PanelPainter painter(runtime->paths(), panel::QtHost::kTwipsPerPixel);
  forms::Key& mark = runtime->control().ui.MTaste(1);
  mark.setVisible(true);
  const QRect r = painter.pixels(mark);
  const QRect face = r.adjusted(2, 2, -2, -2);
  const QRgb filled = qRgb(255, 200, 0);
  mark.setPressed(false);
  EXPECT_EQ(inkIn(panel::renderPage(*runtime, painter), face, filled), 0);
  mark.setPressed(true);
  // Most of the face, the picture aside, at the smallest resolution.
  EXPECT_GT(inkIn(panel::renderPage(*runtime, painter), face, filled), face.width() * face.height() / 3);
  // A latched key of another kind keeps its look.
  forms::Key& shift = runtime->control().ui.SchichtTaste(3);
  shift.setPressed(true);
  EXPECT_EQ(inkIn(panel::renderPage(*runtime, painter), painter.pixels(shift), filled), 0);
}

// --- the archive dialog -----------------------------------------------------------------------------

// The sample project with nine archived shifts of the last three days (the sample's own are older
// than the archive keeps).
class ArchiveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    namespace fs = std::filesystem;
    const fs::path project = temp.path() / "project";
    fs::copy(sampleProject(), project, fs::copy_options::recursive);
    const fs::path sheet = project / "Data" / "QMV_M1_F(dM1_221224_01).csv";
    for (int day = 1; day <= 3; ++day)
      for (int shift = 1; shift <= 3; ++shift) {
        const QString name = QDate::currentDate().addDays(-day).toString(QStringLiteral("yyMMdd"));
        fs::copy_file(sheet,
                      project / "Data" /
                          ("QMV_M1_F(dM1_" + name.toStdString() + "_0" + std::to_string(shift) + ").csv"));
      }
    RuntimeConfig config;
    config.project = project;
    config.resolution = 800;
    runtime = std::make_unique<panel::PanelRuntime>(config, /*headless=*/true);
    runtime->start();
    runtime->show();
    runtime->settle();
    input = std::make_unique<panel::PanelInput>(*runtime, "");
    widget = std::make_unique<panel::PanelWidget>(*runtime, *input);
  }
  Elements& ui() { return runtime->control().ui; }
  // Opens the dialog over the archived shift `selection` as the archive key does.
  void openOn(const std::string& selection) {
    runtime->control().view.ArchiveDate = selection;
    runtime->control().view.SelectedShift = 1;
    ASSERT_TRUE(input->pressKey(ui().SchichtTaste(8)));
    ASSERT_TRUE(ui().QMVShiftSelect.visible());
  }
  // Whether a row of the dialog shows the highlighted choice, in the window.
  int highlighted() {
    const QImage img = widget->grab().toImage();
    return inkIn(img, img.rect(), QColor(255, 214, 102).darker(112).rgb()) > 0 ? 1 : 0;  // latched
  }

  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelInput> input;
  std::unique_ptr<panel::PanelWidget> widget;
};

TEST_F(ArchiveDialog, OpensOnThePageOfTheShiftShownHighlighted) {
  const std::vector<ArchivedShift> all = runtime->archiveEntries();
  ASSERT_EQ(all.size(), 9U);
  const int rows = panel::PanelPainter::archiveRowsShown(QSize(800, 600));
  ASSERT_LT(rows, 9);
  openOn(all.back().selection);  // the oldest, beyond the first page
  const panel::PaintContext ctx = panel::pageContext(*runtime, widget->painter());
  EXPECT_GT(ctx.archiveFirst, 0);
  EXPECT_LE(ctx.archiveFirst, 8);
  EXPECT_GT(ctx.archiveFirst + rows, 8);
  EXPECT_EQ(highlighted(), 1);
  input->answerArchive("");

  openOn(all.front().selection);  // the newest: the first page again
  EXPECT_EQ(panel::pageContext(*runtime, widget->painter()).archiveFirst, 0);
  EXPECT_EQ(highlighted(), 1);
  input->answerArchive("");

  openOn("01010001");  // none of the list: the first page, nothing highlighted
  EXPECT_EQ(panel::pageContext(*runtime, widget->painter()).archiveFirst, 0);
  EXPECT_EQ(highlighted(), 0);
}

}  // namespace
}  // namespace qmv::test
