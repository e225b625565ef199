/*
 * Pins the starting state of the panel's elements: their places, sizes, colours, fonts, visibility
 * and order of visiting. Most tests compare a fresh Elements with literal numbers, so a change to
 * the layout has to be made here as well. The table's columns share one parameterised test, which
 * computes a row's top from its number. The last tests walk all elements through forEach and check
 * that the journal stays empty until it is enabled.
 */
#include "control/elements.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qmv {
namespace {

using forms::Element;
using forms::rgb;

// The numbers that alignment() casts to: right comes before centre.
constexpr std::int16_t kLeft = 0, kRight = 1, kCentre = 2;

// GoogleTest builds a new fixture for each test, so a test may change captions or enable the
// journal without touching the others.
class ElementsTest : public ::testing::Test {
 protected:
  Elements ui;
};

TEST_F(ElementsTest, TheTableEndsAboveTheFooterAndBesideTheScrollBar) {
  // Row 19 starts at 4425 + 18 * 480 = 13065 and ends 405 lower, which leaves 270 free above the
  // footer.
  const Element& lastRow = ui.Nummer(19);
  EXPECT_EQ(lastRow.top(), 13065);
  EXPECT_EQ(lastRow.top() + lastRow.height(), 13470);
  EXPECT_EQ(ui.Fusszeile.top(), 13740);
  EXPECT_LT(lastRow.top() + lastRow.height(), ui.Fusszeile.top());

  // The scroll bar reaches 30 above the first row (4425) and 30 below the end of the last one
  // (13470).
  EXPECT_EQ(ui.ScrollBar.top(), 4395);
  EXPECT_EQ(ui.ScrollBar.top() + ui.ScrollBar.height(), 13500);
  EXPECT_EQ(ui.ScrollBar.left(), 18165);
  EXPECT_EQ(ui.ScrollBar.width(), 810);
  EXPECT_EQ(rowTop(1), 4425);
  EXPECT_EQ(rowTop(19), 13065);
}

TEST_F(ElementsTest, ShiftKeysRunFromRightToLeft) {
  for (int i = 1; i <= 8; ++i) {
    const Element& key = ui.SchichtTaste(i);
    // The step of 660 is 15 more than a key's width, so a narrow gap stays between neighbours. Key
    // 8 lands at 9735 - 7 * 660 = 5115.
    EXPECT_EQ(key.left(), 9735 - 660 * (i - 1)) << i;
    EXPECT_EQ(key.top(), 2445) << i;
    EXPECT_EQ(key.width(), 645) << i;
    EXPECT_EQ(key.height(), 660) << i;
  }
  EXPECT_EQ(ui.SchichtTaste(8).left(), 5115);
  EXPECT_EQ(ui.SchichtTaste.count(), 8);
}

TEST_F(ElementsTest, KeyRowAndHeaderArea) {
  struct Place {
    const Element& e;
    // Compared exactly below: whole numbers of this size have an exact float value.
    float left, top, width, height;
  };
  const Place places[] = {
      {ui.Header, 0, 0, 19200, 1560},
      {ui.Ueberschrift, 0, 1560, 19200, 680},
      {ui.DatumAnzeige, 11250, 2505, 2625, 600},
      {ui.ZeitAnzeige, 14685, 2505, 4290, 600},
      {ui.AuswahlTaste(1), 210, 3555, 660, 660},
      {ui.AuswahlTaste(2), 885, 3555, 660, 660},
      {ui.AuswahlTaste(3), 1560, 3555, 660, 660},
      {ui.ZoomTaste(1), 2565, 3555, 660, 660},
      {ui.ZoomTaste(2), 3240, 3555, 660, 660},
      {ui.SortTaste(1), 4245, 3555, 660, 660},
      {ui.SortTaste(2), 4920, 3555, 660, 660},
      {ui.AuswurfVerdecken, 14865, 3870, 1230, 390},
      {ui.Fusszeile, 0, 13740, 19200, 1620},
      {ui.QMVShiftSelect, 3000, 4500, 4500, 3000},
  };
  for (const Place& p : places) {
    // The checks are the same for all places, so a failure needs the name and index to tell which
    // element it means.
    SCOPED_TRACE(p.e.name() + "(" + std::to_string(p.e.index()) + ")");
    EXPECT_EQ(p.e.left(), p.left);
    EXPECT_EQ(p.e.top(), p.top);
    EXPECT_EQ(p.e.width(), p.width);
    EXPECT_EQ(p.e.height(), p.height);
  }
}

TEST_F(ElementsTest, ScaleCaptionsAlignAlongTheBarArea) {
  // The steps between the captions differ (1485, 1935, 1470), so the places are listed and not
  // computed. The sets count from 1, the arrays from 0.
  const float lefts[] = {7890, 9375, 11310, 12780};
  const std::int16_t alignments[] = {kLeft, kCentre, kCentre, kRight};
  for (int i = 1; i <= 4; ++i) {
    const forms::Label& s = ui.Scala(i);
    EXPECT_EQ(s.left(), lefts[i - 1]) << i;
    EXPECT_EQ(s.top(), 3915) << i;
    EXPECT_EQ(s.width(), 900) << i;
    EXPECT_EQ(s.height(), 390) << i;
    EXPECT_EQ(s.caption(), "0") << i;
    EXPECT_EQ(static_cast<std::int16_t>(s.alignment()), alignments[i - 1]) << i;
    EXPECT_EQ(s.foreColor(), rgb(255, 255, 255)) << i;
  }
}

// What the 19 rows of one column have in common. Places that do not apply to a kind of element,
// such as the alignment of a shape, hold 0 and are not compared.
struct Column {
  const char* name;
  // A plain function pointer, so the table can be built before there is any Elements; the test
  // calls it with its own ui.
  const forms::AnySet& (*set)(const Elements&);
  // topOffset counts from the row's top. In row 1 BalkenZeit runs from 4395 to 4635 and
  // BalkenAnzahl from there to 4860, so the two bars meet without a gap.
  float left, topOffset, width, height;
  const char* caption;  // nullptr for shapes and keys
  std::int32_t colour;  // text colour of labels, fill of shapes
  std::int16_t alignment;
};

// Must stay above kColumns, which copies these values: objects of one file are initialised in the
// order of their definition.
const std::int32_t kCyan = rgb(0, 255, 255), kYellow = rgb(255, 255, 0), kWhite = rgb(255, 255, 255);
const Column kColumns[] = {
    {"MTaste", [](const Elements& u) -> const forms::AnySet& { return u.MTaste; }, 270, -15, 435, 435,
     nullptr, 0, 0},
    {"Nummer", [](const Elements& u) -> const forms::AnySet& { return u.Nummer; }, 255, 0, 1185, 405, "000",
     kWhite, kRight},
    {"Bezeichnung", [](const Elements& u) -> const forms::AnySet& { return u.Bezeichnung; }, 1620, 0, 6450,
     405, "00000000", kWhite, kLeft},
    {"BalkenZeit", [](const Elements& u) -> const forms::AnySet& { return u.BalkenZeit; }, 8225, -30, 5010,
     240, nullptr, kCyan, 0},
    {"BalkenAnzahl", [](const Elements& u) -> const forms::AnySet& { return u.BalkenAnzahl; }, 8225, 210,
     5010, 225, nullptr, kYellow, 0},
    {"Zahl", [](const Elements& u) -> const forms::AnySet& { return u.Zahl; }, 13380, 0, 825, 405, "0000",
     kYellow, kRight},
    {"Zeit", [](const Elements& u) -> const forms::AnySet& { return u.Zeit; }, 14400, 0, 1485, 405,
     "00:00:00", kCyan, kCentre},
    {"MTBF", [](const Elements& u) -> const forms::AnySet& { return u.MTBF; }, 16080, 0, 615, 405, "000",
     kYellow, kRight},
    {"MPBF", [](const Elements& u) -> const forms::AnySet& { return u.MPBF; }, 16890, 0, 1245, 405, "000000",
     kCyan, kRight},
};

// ElementsTest already is a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class TableColumn : public ElementsTest, public ::testing::WithParamInterface<Column> {};

TEST_P(TableColumn, EveryRowHasTheDesignPlaceAndLook) {
  const Column& c = GetParam();
  const forms::AnySet& set = c.set(ui);
  ASSERT_EQ(set.count(), 19);
  for (int k = 1; k <= 19; ++k) {
    SCOPED_TRACE(k);
    const Element& e = set(k);
    EXPECT_EQ(e.left(), c.left);
    // For example MTaste in row 19: 4425 + 480 * 18 - 15 = 13050.
    EXPECT_EQ(e.top(), 4425 + 480 * (k - 1) + c.topOffset);
    EXPECT_EQ(e.width(), c.width);
    EXPECT_EQ(e.height(), c.height);
    EXPECT_TRUE(e.visible());
    // The cast gives null for another kind of element, so it picks the checks: labels here, then
    // the bars, and what is left must be a key.
    if (const auto* label = forms::as<forms::Label>(e)) {
      EXPECT_EQ(label->caption(), c.caption);
      EXPECT_EQ(label->foreColor(), c.colour);
      EXPECT_EQ(static_cast<std::int16_t>(label->alignment()), c.alignment);
      // The background colour is set but not painted, so the stripes behind show.
      EXPECT_EQ(label->backColor(), rgb(0, 192, 192));
      EXPECT_FALSE(label->opaque());
      EXPECT_EQ(label->font().name(), "Lucida Sans Unicode");
      EXPECT_TRUE(label->font().bold());
      EXPECT_EQ(label->font().weight(), 700);
      // 15.75 has an exact binary value, so comparing with == is sound; the same holds for 20.25
      // below.
      EXPECT_EQ(label->font().size(), 15.75f);
    } else if (const auto* shape = forms::as<forms::Shape>(e)) {
      EXPECT_EQ(shape->fillColor(), c.colour);
    } else {
      EXPECT_EQ(e.kind(), forms::Kind::Key);
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Rows, TableColumn, ::testing::ValuesIn(kColumns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementsTest, StripesSpanTheColumns) {
  // Seven stripes serve nine columns: MTaste lies on the stripe of Nummer, and the two bars share
  // the third one.
  const float lefts[] = {240, 1575, 8220, 13320, 14340, 16020, 16830};
  const float widths[] = {1245, 6555, 5010, 930, 1590, 720, 1320};
  ASSERT_EQ(ui.HinterGrund.count(), 7);
  for (int k = 1; k <= 7; ++k) {
    const forms::Shape& s = ui.HinterGrund(k);
    EXPECT_EQ(s.left(), lefts[k - 1]) << k;
    EXPECT_EQ(s.width(), widths[k - 1]) << k;
    EXPECT_EQ(s.top(), 4395) << k;
    // At the start a stripe is one row high: 4395 to 4860 covers row 1 and ends before row 2 at
    // 4905.
    EXPECT_EQ(s.height(), 465) << k;
    EXPECT_EQ(s.fillColor(), rgb(128, 128, 255)) << k;
  }
}

TEST_F(ElementsTest, DateAndTimeLabels) {
  for (const forms::Label* e : {&ui.DatumAnzeige, &ui.ZeitAnzeige}) {
    SCOPED_TRACE(e->name());
    EXPECT_EQ(e->foreColor(), kWhite);
    EXPECT_EQ(static_cast<std::int16_t>(e->alignment()), kCentre);
    EXPECT_EQ(e->font().name(), "Lucida Sans Unicode");
    EXPECT_TRUE(e->font().bold());
    EXPECT_EQ(e->font().size(), 20.25f);
  }
  // Only the date label paints its grey background.
  EXPECT_EQ(ui.DatumAnzeige.backColor(), rgb(192, 192, 192));
  EXPECT_TRUE(ui.DatumAnzeige.opaque());
}

// Visibility, completeness and order are checked in one walk. The set of addresses catches an
// element visited twice, and its size must come to 207.
TEST_F(ElementsTest, OnlyTheDialogAndTheLanguageSelectorStartHidden) {
  std::set<const Element*> seen;
  std::vector<std::string> hidden;
  std::size_t stripesBeforeRows = 0;
  bool rowSeen = false;
  ui.forEach([&](const Element& e) {
    EXPECT_TRUE(seen.insert(&e).second) << e.name() << " visited twice";
    if (!e.visible()) hidden.push_back(e.name());
    if (e.name() == "Nummer") rowSeen = true;
    if (e.name() == "HinterGrund" && !rowSeen) ++stripesBeforeRows;
  });
  // The vector keeps the order of the visit, so this also fixes that VWLanguage comes before
  // QMVShiftSelect.
  EXPECT_EQ(hidden, (std::vector<std::string>{"VWLanguage", "QMVShiftSelect"}));
  // Surface, header, heading, 8 shift keys, 2 labels, 7 keys, 4 scale labels, cover, scroll bar,
  // footer, dialog, language selector, 19 rows of 9 and 7 stripes.
  EXPECT_EQ(seen.size(), 1u + 2 + 8 + 2 + 7 + 4 + 1 + 4 + 19 * 9 + 7);
  EXPECT_EQ(stripesBeforeRows, 7u);  // drawn behind the transparent row labels
}

// Building the elements sets their design values, and none of that may appear as a write. Once
// enabled, one changed caption gives one entry with the set's name and the element's index.
TEST_F(ElementsTest, CreationJournalsNothing) {
  EXPECT_TRUE(ui.journal.writes().empty());
  EXPECT_EQ(ui.journal.generation(), 0u);
  ui.journal.enabled = true;
  ui.Zahl(4).setCaption("12");
  // Stops on a wrong count, because the next lines read the first entry.
  ASSERT_EQ(ui.journal.writes().size(), 1u);
  EXPECT_EQ(ui.journal.writes()[0].element, "Zahl");
  EXPECT_EQ(ui.journal.writes()[0].index, 4);
}

}  // namespace
}  // namespace qmv
