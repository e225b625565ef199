// Scripted operator actions drive the panel as a finger does: through the keys' and the dialog's
// events, checked before anything runs.

#include "input/actions.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <regex>

#include "app_support.h"

namespace qmv::test {
namespace {

using panel::Action;

// Runs the actions of `script` in order; fails the test on the first that does not parse or check.
bool run(panel::PanelRuntime& runtime, panel::PanelInput& input, panel::PanelExport& exports,
         const std::vector<std::string>& script) {
  // Each text is parsed, checked and then run before the next one is looked at, so the check sees
  // the elements and languages as the earlier actions left them.
  for (const std::string& text : script) {
    panel::ParsedAction parsed = panel::parseAction(text);
    if (parsed.error.empty())
      parsed.error = panel::checkAction(parsed.action, runtime.control().ui, runtime.texts().languages());
    EXPECT_EQ(parsed.error, "") << text;
    // A refused action has already failed the test through the expectation above. A false from
    // runAction has not, so the caller decides whether an early end was expected.
    if (!parsed.error.empty() || !panel::runAction(parsed.action, runtime, input, exports)) return false;
  }
  return true;
}

// A started and settled panel on the sample project. The input takes a pointer to the export, and
// both take the runtime, so the members are declared in the order they depend on each other and
// destroyed in reverse, the temporary folder last.
class Actions : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = sampleRuntime(temp);
    // The sample's archive is of 2022: an age limit that reaches back to it.
    const std::string tqmv = "drive_c/TovinQMV/TQmv.ini";
    // This has to come after sampleRuntime, which copies the ini file into the temporary folder,
    // and before start(). 32000 days are about 87 years.
    temp.write(tqmv, std::regex_replace(temp.read(tqmv), std::regex("ArchivMaxAgeInDays=\\d+"),
                                        "ArchivMaxAgeInDays=32000"));
    exports = std::make_unique<panel::PanelExport>(*runtime);
    input = std::make_unique<panel::PanelInput>(*runtime, "", exports.get());
    runtime->start();
    runtime->show();
    runtime->settle();
  }
  Elements& ui() { return runtime->control().ui; }
  TempDir temp;
  std::unique_ptr<panel::PanelRuntime> runtime;
  std::unique_ptr<panel::PanelExport> exports;
  std::unique_ptr<panel::PanelInput> input;
};

TEST_F(Actions, ShiftKeysAndTheArchiveLoadTheirShifts) {
  EXPECT_EQ(ui().DatumAnzeige.caption(), "27.12.2022");
  EXPECT_EQ(ui().ZeitAnzeige.caption(), "06:00:00-14:00:00");
  ASSERT_TRUE(run(*runtime, *input, *exports, {"click SchichtTaste 3"}));
  EXPECT_EQ(ui().DatumAnzeige.caption(), "26.12.2022");
  EXPECT_EQ(ui().ZeitAnzeige.caption(), "14:00:00-22:00:00");
  EXPECT_TRUE(ui().SchichtTaste(3).pressed());
  EXPECT_FALSE(ui().SchichtTaste(1).pressed());

  ASSERT_TRUE(run(*runtime, *input, *exports, {"click SchichtTaste 8"}));
  EXPECT_TRUE(ui().QMVShiftSelect.visible());
  const std::vector<ArchivedShift> offered = runtime->archiveEntries();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front().selection, "26122203");  // newest first
  // Every shift the dialog offers loads.
  for (const ArchivedShift& a : offered) {
    SCOPED_TRACE(a.selection);
    // An answer closes the dialog, so each round opens it again with key 8 before it answers.
    ASSERT_TRUE(run(*runtime, *input, *exports, {"click SchichtTaste 8", "archive " + a.selection}));
    EXPECT_FALSE(ui().QMVShiftSelect.visible());
    EXPECT_EQ(ui().DatumAnzeige.caption(), a.date);
    EXPECT_EQ(runtime->control().view.DataInvalid, kFalse);
    EXPECT_TRUE(ui().SchichtTaste(8).pressed());
  }
  // Cancel keeps the archived shift shown.
  ASSERT_TRUE(run(*runtime, *input, *exports, {"click SchichtTaste 8", "archive cancel"}));
  EXPECT_EQ(ui().DatumAnzeige.caption(), offered.back().date);
  ASSERT_TRUE(run(*runtime, *input, *exports, {"click SchichtTaste 1"}));
  EXPECT_EQ(ui().DatumAnzeige.caption(), "27.12.2022");
}

TEST_F(Actions, TheExitKeyTerminatesTheControlAndEndsTheScript) {
  // For the exit key runAction returns false although the action parsed and checked without an
  // error, so run() stops there and does not reach the second click.
  EXPECT_FALSE(run(*runtime, *input, *exports, {"click Fusszeile 11", "click SchichtTaste 2"}));
  EXPECT_FALSE(runtime->control().view.DatenQmv);
  EXPECT_FALSE(runtime->control().view.SchichtQmv);
  EXPECT_TRUE(ui().SchichtTaste(1).pressed());  // nothing ran after the exit
}

// The two spies count over the whole test, so the sizes and indexes further down include the
// exports before them: two files written and, by the end, three failures.
TEST_F(Actions, ExportWritesTheTableShownOrSaysWhyNot) {
  QSignalSpy written(exports.get(), &panel::PanelExport::exported);
  QSignalSpy failed(exports.get(), &panel::PanelExport::exportFailed);
  const std::string file = (temp.path() / "the shift.csv").string();
  // The file name contains a space, so this also shows that export takes the rest of its text as
  // one path.
  ASSERT_TRUE(run(*runtime, *input, *exports, {"export " + file}));
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written[0][0].toString().toStdString(), file);
  const std::string csv = temp.read("the shift.csv");
  // Lines end in CR LF, so the text before the first CR is the header, led by the three bytes of
  // the UTF-8 byte order mark.
  EXPECT_EQ(csv.substr(0, csv.find('\r')),
            "\xEF\xBB\xBFNummer,Bezeichnung,Zeit,Zeit [s],Anzahl,MTBF [min],MPBF,Markiert,Zeit [d]");
  // One line feed for the header and one for each entry, the last included: 20 entries would give
  // 21.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + runtime->control().view.EntryCount);
  // A name ending in .xlsx (in any case) makes a workbook (tests/tools/workbook.sh reads it).
  ASSERT_TRUE(run(*runtime, *input, *exports, {"export " + (temp.path() / "the shift.Xlsx").string()}));
  // An xlsx file is a ZIP archive, and these four bytes begin a ZIP's first entry.
  EXPECT_EQ(temp.read("the shift.Xlsx").substr(0, 4), std::string("PK\x03\x04"));

  // A file below a file cannot be written; an archived shift without a sheet has nothing to export.
  EXPECT_NE(exports->exportTable(temp.path() / "the shift.csv" / "x.csv").find("cannot write"),
            std::string::npos);
  ASSERT_TRUE(run(*runtime, *input, *exports, {"click SchichtTaste 8", "archive 01012001"}));
  EXPECT_NE(exports->exportTable(temp.path() / "none.csv").find("has no data"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "none.csv"));
  EXPECT_EQ(failed.size(), 2);
  EXPECT_EQ(written.size(), 2);
  // The operator is told in his language what happened and what to do, never of a temporary file.
  const std::string cannot = failed[0][1].toString().toStdString();
  // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
  // signal's second argument is the operator's text, which differs from the string exportTable
  // returns.
  EXPECT_EQ(cannot.rfind("Export fehlgeschlagen", 0), 0U) << cannot;
  EXPECT_NE(cannot.find((temp.path() / "the shift.csv").string()), std::string::npos) << cannot;
  EXPECT_NE(cannot.find("drücken Sie die Taste erneut"), std::string::npos) << cannot;
  EXPECT_EQ(cannot.find("x.csv"), std::string::npos) << cannot;
  EXPECT_EQ(cannot.find(".tmp"), std::string::npos) << cannot;
  EXPECT_NE(failed[1][1].toString().toStdString().find("keine Daten"), std::string::npos);
  // The text is made when an export fails, so the new language shows in the next failure without a
  // restart.
  runtime->texts().setLanguage("en");
  exports->exportTable(temp.path() / "none.csv");
  EXPECT_EQ(failed[2][1].toString().toStdString().rfind("Nothing to export", 0), 0U);
}

struct BadCase {
  const char* text;
  const char* error;  // a part of the message
};

class BadActions : public ::testing::TestWithParam<BadCase> {};

// A bare set of elements is enough here, without a runtime. The refusal comes from parsing or,
// where that succeeds, from the check, and either reason ends up in parsed.error.
TEST_P(BadActions, AreRefusedWithTheirReason) {
  const Elements design;
  panel::ParsedAction parsed = panel::parseAction(GetParam().text);
  if (parsed.error.empty()) parsed.error = panel::checkAction(parsed.action, design, {"de", "en"});
  EXPECT_NE(parsed.error.find(GetParam().error), std::string::npos) << parsed.error;
}

// A click without a number is taken as index 0, hence key 0 in the message for MTaste. Blanks
// alone do not count as a file name for export.
INSTANTIATE_TEST_SUITE_P(Table, BadActions,
                         ::testing::Values(BadCase{"jump 3", "unknown action jump"},
                                           BadCase{"click Nummer 3", "no key called Nummer"},
                                           BadCase{"click SchichtTaste 9", "SchichtTaste has no key 9"},
                                           BadCase{"click MTaste", "MTaste has no key 0"},
                                           BadCase{"click Fusszeile 12", "keys 1 to 11"},
                                           BadCase{"scroll 0", "1 to 32767"}, BadCase{"scroll x", "POSITION"},
                                           BadCase{"language fr", "no texts in fr"},
                                           BadCase{"archive", "RESULT or cancel"}, BadCase{"", "no action"},
                                           BadCase{"export  ", "export takes a FILE"}));

}  // namespace
}  // namespace qmv::test
