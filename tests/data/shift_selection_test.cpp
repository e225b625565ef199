/*
 * Checks how a control chooses the shift whose statistics it shows, and how its shift keys and
 * footer keys follow that choice. The tests share one fixture: they set fields of the view, call a
 * click handler, the dialog's result handler or the drawing routine, and read back key states,
 * footer pictures and the log of opened data sources. An archived shift takes two steps, a click
 * on key 8 and then the dialog's result, and the order of these calls decides which shift a Cancel
 * returns to. Expected source names and pixel figures depend on the fixture's machine, scale and
 * resolution.
 */
#include "data/shift_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/shift_change.h"
#include "support/fake_platform.h"

namespace qmv {
namespace {

using Strings = std::vector<std::string>;

// The starting point of the tests here: machine 2 with prefix M2, live shift 1 selected, mode 2,
// and an archive switched on by a maximum age above 0. The two scales differ on purpose-relevant
// axes, so a dialog placed with the wrong one shows up in the expected position. Changing a value
// here changes literals below, such as 1203, "M2_1024" or "-J200".
struct ShiftSelection : test::ControlFixture {
  ShiftSelection() {
    view().Topic = "T";
    view().MachinePrefix = "M2";
    view().MachineNumber = 2;
    view().ArchivMaxAgeInDays = 150;
    view().SelectedShift = 1;
    view().Modus = 2;
    view().NumberOfWarnings = 160;
    process.screen.Resolution = 1024;
    process.screen.ResolutionText = "1024";
    process.screen.ScaleX = 0.8f;
    process.screen.ScaleY = 0.75f;
    process.screen.TwipsPerPixelX = process.screen.TwipsPerPixelY = 15;
    for (const char* v : {"Ch-1.intern<.angewaehlteschicht>", "parameter<.maschinenanzahl>"})
      tp.variables.define(v, Value::i16(2));
    tp.variables.define("tr1<.dateforarchive>", Value::text(""));
  }
  // Which shift keys show latched, and which of them can be pressed.
  std::string latched() {
    // Gives one character per key, keys 1 to 8 from left to right: '.' released, 'o' latched and
    // pressable, 'x' latched and not pressable. A released key shows '.' whether or not it can be
    // pressed, so a wrong operable state on a released key goes unseen here.
    std::string out;
    for (int i = 1; i <= 8; ++i)
      out += ui().SchichtTaste(i).pressed() ? (ui().SchichtTaste(i).operable() ? 'o' : 'x') : '.';
    return out;
  }
  // The statistics objects opened, by their items.
  Strings opened() {
    // Keeps the calls that start with "Open T_" and leaves out sources containing "!B7". Cutting
    // the 5 characters of "Open " turns "Open T_3d!H41-J200" into "T_3d!H41-J200". Logs are walked
    // in the order of their creation, not in the order of the calls across different data objects.
    Strings out;
    for (const auto& log : tp.data.logs)
      for (const std::string& call : log->calls)
        if (call.rfind("Open T_", 0) == 0 && call.find("!B7") == std::string::npos)
          out.push_back(call.substr(5));
    return out;
  }
};

// --- key states -----------------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  // 1 to 8 name a key; the table also holds 0 and 9, just outside that range, for which no key may
  // stay latched.
  std::int16_t selected;
  // 0 switches the archive off, which makes key 8 latch like the other keys, as 'x' instead of
  // 'o'.
  std::int16_t maxAge;
  const char* before;  // the keys' states beforehand, as latched() writes them
  const char* after;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyStates : public ShiftSelection, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyStates, TheSelectedKeyLatches) {
  const KeyCase& k = GetParam();
  for (int i = 1; i <= 8; ++i) {
    // The string is indexed from 0 and the keys from 1. A '.' sets the key up as released and
    // pressable.
    ui().SchichtTaste(i).setPressed(k.before[i - 1] != '.');
    ui().SchichtTaste(i).setOperable(k.before[i - 1] != 'x');
  }
  view().SelectedShift = k.selected;
  view().ArchivMaxAgeInDays = k.maxAge;
  // Forgets what the set-up above wrote to the journal, so that the refreshes counted below come
  // from the call under test.
  ui().journal.clear();
  SchichtAuswahlAnzeigen(control);
  EXPECT_EQ(latched(), k.after);
  // Refresh after each key that changed, and only then.
  int changed = 0;
  // Compares the two strings place by place: from "x......." to ".......o" keys 1 and 8 differ, so
  // two refreshes are expected, while "..o....." on both sides expects none.
  for (int i = 0; i < 8; ++i) changed += k.before[i] != k.after[i];
  EXPECT_EQ(static_cast<int>(ui().journal.of("SchichtTaste", "Refresh").size()), changed);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyStates,
                         ::testing::ValuesIn(std::vector<KeyCase>{
                             {"RunningShift", 1, 150, "........", "x......."},
                             {"AnotherShiftReleasesTheFirst", 3, 150, "x.......", "..x....."},
                             {"AlreadyLatchedIsLeft", 3, 150, "..o.....", "..o....."},
                             {"ArchiveStaysPressable", 8, 150, "x.......", ".......o"},
                             {"ArchiveOffIsAPlainKey", 8, 0, "x.......", ".......x"},
                             {"OutsideTheKeysReleasesAll", 0, 150, "x.o.....", "........"},
                             {"AboveTheKeysReleasesAll", 9, 150, ".......o", "........"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// --- footer ---------------------------------------------------------------------------------------

TEST_F(ShiftSelection, FooterKeysShowTheMachinesConfigurationAndCodes) {
  // FooterKeys counts from 0 and the footer's own keys from 1, so entry 2 configures key 3. The
  // blanks around this picture name must be gone in the footer.
  view().FooterKeys(2) = {"  Keys\\k3.gif ", kTrue};    // key 3
  view().FooterKeys(8) = {"Keys\\machine.gif", kTrue};  // key 9, the machine key
  view().FooterKeys(9) = {"   ", kTrue};                // key 10: blanks only
  forms::Footer& f = ui().Fusszeile;
  // Key 10 gets recognisable values first; otherwise a key left alone could not be told from one
  // reset to its defaults.
  f.setKeyPicture(10, "before.gif");
  f.setKeyVisible(10, true);
  f.setKeyCode(10, 77);
  SchichtAuswahlAnzeigen(control);

  EXPECT_EQ(f.keyPicture(1), "standard\\empty_1024.gif");
  EXPECT_FALSE(f.keyVisible(1));
  EXPECT_EQ(f.keyPicture(3), "Keys\\k3.gif");
  EXPECT_TRUE(f.keyVisible(3));
  // 1000 + 2 * 100 + 3, from machine number 2 and key 3.
  EXPECT_EQ(f.keyCode(3), 1203);
  // With more than one machine the configured "Keys\\machine.gif" gives way to a symbol named
  // after the machine prefix and the resolution.
  EXPECT_EQ(f.keyPicture(9), "Standard\\Machinesymbol_M2_1024.gif");
  EXPECT_TRUE(f.keyVisible(9));
  EXPECT_EQ(f.keyCode(9), 1209);
  // A picture of blanks only leaves the key as it was.
  EXPECT_EQ(f.keyPicture(10), "before.gif");
  EXPECT_TRUE(f.keyVisible(10));
  EXPECT_EQ(f.keyCode(10), 77);
  // Key 11 has no entry in the set-up above, yet it gets the exit picture and its code.
  EXPECT_EQ(f.keyPicture(11), "Standard\\F_Exit_1024.gif");
  EXPECT_TRUE(f.keyVisible(11));
  EXPECT_EQ(f.keyCode(11), 1211);
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(ShiftSelection, WithOneMachineTheMachineKeyOnlyGetsItsCode) {
  // Replaces the fixture's count of 2; with a single machine there is nothing to switch to, so
  // picture and visibility stay untouched although a picture is configured.
  tp.variables.define("parameter<.maschinenanzahl>", Value::i16(1));
  view().FooterKeys(8) = {"Keys\\machine.gif", kTrue};
  SchichtAuswahlAnzeigen(control);
  EXPECT_EQ(ui().Fusszeile.keyPicture(9), "");
  EXPECT_FALSE(ui().Fusszeile.keyVisible(9));
  EXPECT_EQ(ui().Fusszeile.keyCode(9), 1209);
}

TEST_F(ShiftSelection, AFailedMachineCountIsReportedAndLeavesTheMachineKey) {
  // The fixture's variables go as well, so reading the machine count fails. The failure has to
  // stay local: the code 1209 is still set, and exactly one report names the drawing routine.
  tp.variables = hmi::Variables();  // the runtime lacks the variable
  view().FooterKeys(8) = {"Keys\\machine.gif", kTrue};
  SchichtAuswahlAnzeigen(control);
  EXPECT_FALSE(ui().Fusszeile.keyVisible(9));
  EXPECT_EQ(ui().Fusszeile.keyCode(9), 1209);
  EXPECT_EQ(tp.reports.procedures(), Strings{"SchichtAuswahlAnzeigen"});
}

TEST(FooterKeyCode, IsTheMachinesHundredAndTheKey) {
  EXPECT_EQ(footerKeyCode(0, 1), 1001);
  EXPECT_EQ(footerKeyCode(2, 3), 1203);
  // 1000 + 317 * 100 + 11 = 32711 still fits a signed 16-bit number, whose limit is 32767; machine
  // 318 with key 1 would give 32801 and has to raise a Fault instead of wrapping.
  EXPECT_EQ(footerKeyCode(317, 11), 32711);
  EXPECT_THROW(footerKeyCode(318, 1), Fault);  // beyond 16 bits
}

// --- clicks and the dialog's result ---------------------------------------------------------------

TEST_F(ShiftSelection, TheKeyOfTheShiftShownDoesNothing) {
  // Shift 1 is the fixture's selected shift. PreviousShift staying 0 shows that the click left
  // before remembering anything, which matters because Cancel relies on that memory.
  SchichtTaste_Click(control, 1);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(view().PreviousShift, 0);
}

TEST_F(ShiftSelection, AShiftKeyLoadsItsShiftAndLatches) {
  SchichtTaste_Click(control, 3);
  EXPECT_EQ(view().SelectedShift, 3);
  EXPECT_EQ(view().PreviousShift, 1);
  // Exactly one source is opened, the live one of shift 3.
  EXPECT_EQ(opened(), Strings{"T_3d!H41-J200"});
  EXPECT_EQ(latched(), "..x.....");
  EXPECT_FALSE(ui().QMVShiftSelect.visible());
}

TEST_F(ShiftSelection, TheArchiveKeyOpensTheDialogOncePreparedAndCentred) {
  view().ArchiveDate = "25122203";
  view().TypeAppendix = "_";
  view().ArchivDir = "d:\\Archiv\\QMV";
  view().DateFormat = 2;
  forms::ShiftSelect& d = ui().QMVShiftSelect;
  SchichtTaste_Click(control, 8);
  EXPECT_TRUE(opened().empty());  // the dialog's result switches the source
  EXPECT_TRUE(d.visible());
  EXPECT_TRUE(d.active());
  EXPECT_TRUE(d.prepared());
  EXPECT_EQ(d.selection(), "25122203");
  EXPECT_EQ(d.machineNumber(), 2);
  EXPECT_EQ(d.machinePrefix(), "M2");
  EXPECT_EQ(d.typeAppendix(), "_");
  EXPECT_EQ(d.archivDir(), "d:\\Archiv\\QMV");
  EXPECT_EQ(d.dateFormat(), 2);
  // The top is scaled vertically, 4500 * 0.75 = 3375. The left edge centres a width of 4500 on the
  // screen: (1024 * 15 - 4500) / 2 = 5430.
  EXPECT_EQ(d.top(), 4500 * 0.75f);
  EXPECT_EQ(d.left(), (1024 * 15 - 4500) / 2.0f);
  EXPECT_EQ(latched(), ".......o");

  // Pressed again (another archived shift), it is not placed a second time.
  QMVShiftSelect_Ergebnis(control, "");
  SchichtTaste_Click(control, 8);
  // Scaling the placed dialog once more would move its top from 3375 to 2531.25.
  EXPECT_EQ(d.top(), 4500 * 0.75f);
  EXPECT_TRUE(d.visible());
}

TEST_F(ShiftSelection, WithoutTheArchiveKey8IsAnEighthShift) {
  // With a maximum age of 0 key 8 opens "T_8d" directly, and no dialog comes up.
  view().ArchivMaxAgeInDays = 0;
  SchichtTaste_Click(control, 8);
  EXPECT_FALSE(ui().QMVShiftSelect.visible());
  EXPECT_EQ(opened(), Strings{"T_8d!H41-J200"});
  EXPECT_EQ(latched(), ".......x");
  SchichtTaste_Click(control, 8);  // latched and not pressable: nothing more
  EXPECT_EQ(opened().size(), 1u);
}

struct ResultCase {
  const char* name;
  const char* result;
  std::int16_t shift;
  const char* archiveDate;
  const char* keys;
  // The sources opened by the result alone, without those opened by the clicks before it.
  Strings opened;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class Results : public ShiftSelection, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(Results, TheDialogsResultPicksTheShift) {
  const ResultCase& k = GetParam();
  // Shift 3 is chosen first so that Cancel has a shift to return to that differs from the
  // fixture's shift 1.
  SchichtTaste_Click(control, 3);
  SchichtTaste_Click(control, 8);
  // Taken after both clicks, so the source opened for shift 3 is not counted as the result's work.
  const std::size_t before = opened().size();
  QMVShiftSelect_Ergebnis(control, k.result);
  EXPECT_FALSE(ui().QMVShiftSelect.visible());
  EXPECT_FALSE(ui().QMVShiftSelect.active());
  EXPECT_EQ(view().SelectedShift, k.shift);
  EXPECT_EQ(view().ArchiveDate, k.archiveDate);
  EXPECT_EQ(latched(), k.keys);
  const Strings all = opened();
  EXPECT_EQ(Strings(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), k.opened);
}

// The length of the result decides: empty goes back without opening anything, one character is a
// live shift, eight an archived one. For "25122203" the first three pairs are turned round to
// 221225 and the last pair follows as 03, giving "T_F(dM2_221225_03)".
INSTANTIATE_TEST_SUITE_P(Table, Results,
                         ::testing::ValuesIn(std::vector<ResultCase>{
                             {"CancelGoesBack", "", 3, "", "..x.....", {}},
                             {"OneCharacterIsALiveShift", "5", 5, "5", "....x...", {"T_5d!H41-J200"}},
                             {"EightCharactersAreAnArchivedShift",
                              "25122203",
                              8,
                              "25122203",
                              ".......o",
                              {"T_F(dM2_221225_03)!H41-J200"}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancelling a second archive request keeps the archived shift shown, so that a later
// reconnection opens it again rather than a live shift 8 that does not exist.
TEST_F(ShiftSelection, CancelAfterAnArchivedShiftKeepsItsDate) {
  SchichtTaste_Click(control, 8);
  QMVShiftSelect_Ergebnis(control, "25122203");
  SchichtTaste_Click(control, 8);
  QMVShiftSelect_Ergebnis(control, "");
  EXPECT_EQ(view().SelectedShift, 8);
  EXPECT_EQ(view().ArchiveDate, "25122203");
  // Asks for the name a reconnection would use, without making one.
  EXPECT_EQ(shiftSourceName(control), "T_F(dM2_221225_03)");
}

// Whatever was pressed while the dialog was open, a cancelled request latches the key of the shift
// shown, and the next reconnection (as a mode key makes) opens that shift, never a live shift 8.
TEST_F(ShiftSelection, ACancelledRequestAlwaysGoesBackToTheShiftShown) {
  struct Path {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture the fixture and get the control as
    // an argument.
    void (*whileOpen)(Control&);
  };
  // Both paths run on the same control, so in the second round shift 4 is already shown when its
  // key is clicked. The first path closes the dialog itself; in the second NeueSchicht has to
  // close it and take back the pending request.
  for (const Path& path : {
           Path{"archive key twice, then Cancel",
                [](Control& c) {
                  SchichtTaste_Click(c, 8);
                  QMVShiftSelect_Ergebnis(c, "");
                }},
           Path{"a reconnection while the dialog is open", [](Control&) {}},
       }) {
    SCOPED_TRACE(path.name);
    SchichtTaste_Click(control, 4);
    SchichtTaste_Click(control, 8);
    path.whileOpen(control);
    // Counted anew in each round, since the logs keep the sources of the round before.
    const std::size_t before = opened().size();
    NeueSchicht(control);
    EXPECT_FALSE(ui().QMVShiftSelect.visible());
    EXPECT_FALSE(ui().QMVShiftSelect.active());
    EXPECT_EQ(view().SelectedShift, 4);
    EXPECT_EQ(view().ArchiveDate, "");
    EXPECT_EQ(latched(), "...x....");
    const Strings all = opened();
    EXPECT_EQ(Strings(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              Strings{"T_4d!H41-J200"});
  }
}

// Over an archived shift the archive key pressed twice and Cancel keep that archived shift.
TEST_F(ShiftSelection, CancelAfterTwoArchiveRequestsKeepsTheArchivedShift) {
  SchichtTaste_Click(control, 8);
  QMVShiftSelect_Ergebnis(control, "25122203");
  SchichtTaste_Click(control, 8);
  // This press comes while the first request is still open; it must not replace the archived shift
  // that Cancel returns to.
  SchichtTaste_Click(control, 8);
  QMVShiftSelect_Ergebnis(control, "");
  EXPECT_EQ(view().SelectedShift, 8);
  EXPECT_EQ(latched(), ".......o");
  EXPECT_EQ(shiftSourceName(control), "T_F(dM2_221225_03)");
}

}  // namespace
}  // namespace qmv
