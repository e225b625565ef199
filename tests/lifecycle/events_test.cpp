/*
 * Checks that the elements of the user interface reach their handlers once initializeControl has
 * run. A test clicks a key or calls an element's callback through ui() and then looks at the state
 * in view(). The fixture fills one table row by hand, since no data source is there to deliver
 * any.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "lifecycle/lifecycle.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using test::makeTable;
using test::num;

// The control's element events reach their handlers once the control is created.
struct Events : test::ControlFixture {
  Events() {
    std::filesystem::create_directories(tp.dir.path() / "drive_c");
    initializeControl(control);
    tp.texts.add("de", "Alarms..17", "Alarm 17");
    view().FaultTable = makeTable(3, {{num(17), num(0.01), num(3)}});
    view().EntryCount = 1;
  }
};

TEST_F(Events, TheTablesKeysScrollBarAndHeaderAreWired) {
  ASSERT_EQ(view().Modus, 1);
  ASSERT_EQ(view().Zoom, 60);
  ui().ZoomTaste(2).click();
  EXPECT_EQ(view().Zoom, 90);
  ui().ZoomTaste(1).click();
  EXPECT_EQ(view().Zoom, 60);

  ui().Header.onSpracheGeandert(0);
  // Checked before the marking key is used, while the table still holds its row for fault 17.
  EXPECT_EQ(ui().Bezeichnung(1).caption(), "Alarm 17");

  // From here on each key fetches again, which (without a data source) empties the table.
  ui().MTaste(1).click();
  EXPECT_EQ(view().NumberOfTags, 1);
  EXPECT_EQ(view().Tag(0), 17);

  ui().ScrollBar.onNeuePos(3);
  // The bar counts positions from 1 and the offset from 0.
  EXPECT_EQ(view().ScrollOffset, 2);

  ui().SortTaste(1).click();
  EXPECT_EQ(view().Sort, kTrue);
  // Two separate keys, one for each order, not one key that toggles.
  ui().SortTaste(2).click();
  EXPECT_EQ(view().Sort, kFalse);
}

TEST_F(Events, TheModeKeysAreWired) {
  ui().AuswahlTaste(3).click();
  EXPECT_EQ(view().Modus, 3);
  EXPECT_TRUE(ui().AuswahlTaste(3).pressed());
  EXPECT_FALSE(ui().AuswahlTaste(1).pressed());
}

TEST_F(Events, TheShiftKeysAndTheArchiveDialogAreWired) {
  view().ArchivMaxAgeInDays = 150;
  ui().SchichtTaste(3).click();
  EXPECT_EQ(view().SelectedShift, 3);
  ui().SchichtTaste(8).click();
  EXPECT_TRUE(ui().QMVShiftSelect.visible());
  // An empty result closes the dialog without a choice, so shift 3 stays selected.
  ui().QMVShiftSelect.onErgebnis("");
  EXPECT_FALSE(ui().QMVShiftSelect.visible());
  EXPECT_EQ(view().SelectedShift, 3);
}

}  // namespace
}  // namespace qmv
