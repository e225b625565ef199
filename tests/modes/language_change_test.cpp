/*
 * Checks that a language change rewrites the captions of the rows on show and gives every row the
 * heading's font, without fetching or redrawing anything else. The fixture prepares texts in two
 * languages, marks all rows with a known caption and size, and switches to English; each test then
 * holds a fault table and calls Header_SpracheGeandert. A row finds its entry through the scroll
 * offset, and the entry's number selects the text.
 */
#include "modes/language_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;
using Strings = std::vector<std::string>;

struct LanguageChange : test::ControlFixture {
  LanguageChange() {
    // Mode 2 and prefix "P" lead to the text keys "Warnings.P." plus the fault number.
    view().Modus = 2;
    view().MachinePrefix = "P";
    for (int n : {5, 9, 17, 21, 23}) {
      tp.texts.add("de", "Warnings.P." + std::to_string(n), "Warnung " + std::to_string(n));
      tp.texts.add("en", "Warnings.P." + std::to_string(n), "Warning " + std::to_string(n));
    }
    // "before" reveals rows that were left alone, and size 9 against the heading's 20 reveals
    // whether the size was wrongly taken over.
    for (int i = 1; i <= kRows; ++i) {
      ui().Bezeichnung(i).setCaption("before");
      ui().Bezeichnung(i).font().setSize(9);
    }
    forms::Font heading = ui().Ueberschrift.font();
    heading.setName("Tahoma");
    heading.setCharset(178);
    heading.setWeight(700);
    heading.setBold(true);
    heading.setSize(20);
    tp.texts.setLanguage("en");
    // Cleared last, so the journal holds only what the handler itself writes.
    ui().journal.clear();
  }
  // The entry count is passed separately so that a test can claim more entries than the table has
  // rows.
  void hold(const std::vector<Value>& numbers, std::int16_t entryCount) {
    std::vector<std::vector<Value>> rows;
    for (const Value& n : numbers) rows.push_back({n, num(0.01), num(3)});
    view().FaultTable = makeTable(3, rows);
    view().EntryCount = entryCount;
  }
};

TEST_F(LanguageChange, TheShownRowsGetTheirTextsAndEveryRowTheHeadingsFont) {
  hold({num(17), num(5), num(9), num(21), num(23)}, 5);
  Header_SpracheGeandert(control, 0);
  const Strings texts{"Warning 17", "Warning 5", "Warning 9", "Warning 21", "Warning 23"};
  for (int i = 1; i <= kRows; ++i) {
    SCOPED_TRACE(i);
    const forms::Label& label = ui().Bezeichnung(i);
    // Rows count from 1 and texts from 0: row 5 takes texts[4], while row 6 and beyond keep
    // "before".
    EXPECT_EQ(label.caption(), i <= 5 ? texts[static_cast<std::size_t>(i - 1)] : "before");
    EXPECT_EQ(label.font().name(), "Tahoma");
    EXPECT_EQ(label.font().charset(), 178);
    EXPECT_EQ(label.font().weight(), 700);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.font().size(), 9);
  }
  // Nothing else is redrawn.
  for (const forms::Write& w : ui().journal.writes()) EXPECT_EQ(w.element, "Bezeichnung") << w.property;
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(LanguageChange, RowsFollowTheScrollOffset) {
  hold({num(21), num(23), num(5), num(9), num(17)}, 5);
  // Row 1 now shows the third entry, fault 5, and row 3 the fifth, fault 17. Row 4 would need a
  // sixth entry and keeps its caption.
  view().ScrollOffset = 2;
  Header_SpracheGeandert(control, 0);
  EXPECT_EQ(ui().Bezeichnung(1).caption(), "Warning 5");
  EXPECT_EQ(ui().Bezeichnung(3).caption(), "Warning 17");
  EXPECT_EQ(ui().Bezeichnung(4).caption(), "before");
}

// A row whose number cannot be read keeps its caption and is reported; a row counted beyond the
// table's entries shows no entry and is left alone without a report.
TEST_F(LanguageChange, ABadRowIsReportedAndTheOthersGetTheirTexts) {
  // Three rows but a count of 4: row 2 holds text instead of a number, row 4 has no entry. Only
  // row 2 may cause a report.
  hold({num(17), Value::text("x"), num(9)}, 4);
  Header_SpracheGeandert(control, 0);
  EXPECT_EQ(ui().Bezeichnung(1).caption(), "Warning 17");
  EXPECT_EQ(ui().Bezeichnung(2).caption(), "before");
  EXPECT_EQ(ui().Bezeichnung(3).caption(), "Warning 9");
  EXPECT_EQ(ui().Bezeichnung(4).caption(), "before");
  EXPECT_EQ(tp.reports.procedures(), Strings{"Header_SpracheGeandert"});
}

}  // namespace
}  // namespace qmv
