/*
 * Tests the three services that the HMI side offers to controls: PathResolver for project files,
 * Variables for process variables and Texts for translated strings. Most tests write small files
 * into temporary folders, load them and look at what comes back. The services treat missing things
 * differently: a missing file still resolves to a full name, an unknown variable is a Fault, and a
 * missing text gives its key back. Links that lead out of the project or the loaded folder are not
 * followed by any of them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "control/control.h"
#include "platform/fault.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "support/fake_platform.h"
#include "support/german_locale.h"
#include "support/platform_helpers.h"

namespace qmv::hmi {
namespace {

using test::seedFromText;

namespace fs = std::filesystem;

// --- path resolver ---------------------------------------------------------------------------------

class PathResolverTest : public ::testing::Test {
 protected:
  // paths is built from dir's path, so dir must remain the first member.
  PathResolverTest() : paths(dir.path()) {
    dir.write("Parameter/Program.ini", "");
    dir.write("Standard/Empty_800.gif", "");
  }
  test::TempDir dir;
  PathResolver paths;
};

TEST_F(PathResolverTest, MatchesEachComponentWithoutCaseAndGivesTheFullName) {
  EXPECT_EQ(paths.ResolvePath("Parameter\\Program.ini"), (dir.path() / "Parameter/Program.ini").string());
  EXPECT_EQ(paths.ResolvePath("standard\\empty_800.GIF"), (dir.path() / "Standard/Empty_800.gif").string());
  // A leading backslash means the project folder and not the host's root. A leading slash, as in
  // /etc/passwd, is refused further down.
  EXPECT_EQ(paths.ResolvePath("\\Standard\\Empty_800.gif"), (dir.path() / "Standard/Empty_800.gif").string());
  // This file does not exist. The resolver still gives its full name and leaves it to the caller
  // to find that out.
  EXPECT_EQ(paths.ResolvePath("Standard\\F_Exit_1024.gif"),
            (dir.path() / "Standard/F_Exit_1024.gif").string());
}

// Long names: thousands of components that climb in and out of folders, or that go on below one
// that is not there, resolve as short ones do.
TEST_F(PathResolverTest, LongNamesResolveComponentByComponent) {
  std::string climbing;
  // Each round goes into an existing folder and out, then into a missing one and out, so 3200
  // components end where they began. The final name is then matched against the disk as usual.
  for (int k = 0; k < 800; ++k) climbing += "parameter\\..\\nothing\\..\\";
  EXPECT_EQ(paths.ResolvePath(climbing + "PARAMETER\\program.INI"),
            (dir.path() / "Parameter/Program.ini").string());
  // Below a missing folder the case stays as written; climbing back out matches again.
  std::string deep = "standard";
  for (int k = 0; k < 300; ++k) deep += "\\Missing";
  // As many steps up as there were down, which leads back to Standard, where EMPTY_800.GIF has to
  // find Empty_800.gif again.
  for (int k = 0; k < 300; ++k) deep += "\\..";
  EXPECT_EQ(paths.ResolvePath(deep + "\\EMPTY_800.GIF"), (dir.path() / "Standard/Empty_800.gif").string());
  std::string expected = (dir.path() / "Standard").string();
  for (int k = 0; k < 300; ++k) expected += "/Missing";
  // Cutting at the first "\.." leaves standard and its 300 missing folders. The file name below
  // them stays in lower case, although Standard itself holds an Empty_800.gif.
  EXPECT_EQ(paths.ResolvePath(deep.substr(0, deep.find("\\..")) + "\\empty_800.gif"),
            expected + "/empty_800.gif");
}

TEST(PathResolver, RelativeProjectFolderStillGivesFullNames) {
  EXPECT_TRUE(fs::path(PathResolver("project").ResolvePath("Standard\\a.gif")).is_absolute());
}

struct RefusedCase {
  const char* name;
  const char* relativeName;
};

class PathResolverRefusedTest : public PathResolverTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PathResolverRefusedTest, IsABadFileName) {
  try {
    paths.ResolvePath(GetParam().relativeName);
    FAIL() << "resolved " << GetParam().relativeName;
  } catch (const Fault& f) {
    EXPECT_EQ(f.number(), err::kBadFileName);
    EXPECT_EQ(f.description(), "Bad file name or number");
  }
}

// The resolver takes project names only, so drive letters are refused here with and without a
// backslash after the colon, whereas Files maps them to folders. Standard\..\..\x.gif goes one
// down and two up and so leaves the project.
const RefusedCase kRefusedPaths[] = {
    {"ParentOfProject", "..\\Program.ini"},     {"ClimbAfterFolder", "Standard\\..\\..\\x.gif"},
    {"ClimbFromRoot", "\\..\\x.gif"},           {"HostPath", "/etc/passwd"},
    {"DriveLetter", "C:\\TovinQMV\\TQmv.ini"},  {"DriveRelative", "c:TQmv.ini"},
    {"ControlCharacter", "Standard\\a\rb.gif"},
};

INSTANTIATE_TEST_SUITE_P(Names, PathResolverRefusedTest, ::testing::ValuesIn(kRefusedPaths),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture or a folder of the project that is a link out of it is not resolved.
TEST_F(PathResolverTest, ALinkLeadingOutOfTheProjectIsRefused) {
  test::TempDir outside;
  outside.write("picture.gif", "");
  fs::create_symlink(outside.path(), dir.path() / "Pictures");
  fs::create_symlink(outside.path() / "picture.gif", dir.path() / "Standard/F_Exit_800.gif");
  // One name passes through a linked folder and the other ends in a linked file, so checking only
  // the last component would miss the first.
  for (const char* name : {"Pictures\\picture.gif", "Standard\\F_Exit_800.gif"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(paths.ResolvePath(name), Fault);
  }
  // A link that stays inside the project is followed, and the result keeps the link's name Same.
  fs::create_symlink(dir.path() / "Standard", dir.path() / "Same");
  EXPECT_EQ(paths.ResolvePath("Same\\Empty_800.gif"), (dir.path() / "Same/Empty_800.gif").string());
}

// The HMI's files are read only where they are: a language file or a variables file that is a link
// leading out of its folder is not read.
TEST(HmiFiles, LinksLeadingOutOfTheirFolderAreNotRead) {
  test::TempDir project, outside;
  outside.write("de.txt", "Alarms.M1.17=stolen\n");
  outside.write("vars.txt", "x=1\n");
  project.write("texts/en.txt", "Alarms.M1.17=Light curtain\n");
  fs::create_symlink(outside.path() / "de.txt", project.path() / "texts/de.txt");
  fs::create_symlink(outside.path() / "vars.txt", project.path() / "hmi_variables.txt");
  Texts texts;
  texts.loadFolder(project.path() / "texts");
  // The linked de.txt is left out without a fault, and en.txt beside it still loads.
  EXPECT_EQ(texts.languages(), std::vector<std::string>{"en"});
  Variables variables(project.path() / "hmi_variables.txt");
  // Constructing Variables from the linked file does not throw. The fault comes with the read,
  // because x was never taken in.
  EXPECT_THROW(variables.ReadVariable("x"), Fault);
}

// --- process variables ------------------------------------------------------------------------------

struct SeedCase {
  const char* name;
  const char* text;
  Value expected;
};

class SeedValueTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedValueTest, ReadsAsExpectedType) {
  const Value v = parseSeedValue(GetParam().text);
  // The type has its own check, so a whole number read as a double is noticed whatever == makes of
  // differing types.
  EXPECT_EQ(v.type(), GetParam().expected.type());
  EXPECT_EQ(v, GetParam().expected);
}

// Only plain number forms become numbers. 3000000000 is above 2147483647 and turns into a double,
// and 1e3 is a double although its value is whole. Forms whose spelling a number would lose, such
// as 0815 or +5, stay text.
const SeedCase kSeedValues[] = {
    {"Whole", "1280", Value::i32(1280)},
    {"Negative", "-3", Value::i32(-3)},
    {"Zero", "0", Value::i32(0)},
    {"Int32Max", "2147483647", Value::i32(2147483647)},
    {"BeyondInt32", "3000000000", Value::dbl(3000000000.0)},
    {"Decimal", "1.5", Value::dbl(1.5)},
    {"Exponent", "1e3", Value::dbl(1000)},
    {"TrueAnyCase", "TRUE", Value::flag(true)},
    {"FalseAnyCase", "False", Value::flag(false)},
    {"Empty", "", Value::text("")},
    {"LeadingZeroStaysText", "0815", Value::text("0815")},
    {"PlusStaysText", "+5", Value::text("+5")},
    {"HalfNumber", "1.", Value::text("1.")},
    {"Designation", "Filler 3", Value::text("Filler 3")},
    {"DateText", "01.05.2024", Value::text("01.05.2024")},
};

INSTANTIATE_TEST_SUITE_P(Texts, SeedValueTest, ::testing::ValuesIn(kSeedValues),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel's Qt application sets the process locale; a German one must not turn "1.5" into 1.
TEST(SeedValue, ReadsDecimalsAlikeInAGermanProcessLocale) {
  const std::string saved = test::useGermanLocale();
  // An empty result means that no German locale could be set, so there is nothing to restore
  // before skipping.
  if (saved.empty()) GTEST_SKIP() << "no German locale to be had (the locales package)";
  const Value decimal = parseSeedValue("1.5"), exponent = parseSeedValue("2.5e1");
  // The locale belongs to the whole process, so it is put back as soon as both values are parsed
  // and before anything is compared. Later tests then run in the old one.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(decimal, Value::dbl(1.5));
  EXPECT_EQ(exponent, Value::dbl(25));
}

// FAIL returns from this helper only, and the calling test goes on with its next line.
void expectUnknown(const std::function<void()>& call, const std::string& name) {
  try {
    call();
    FAIL() << "no fault for " << name;
  } catch (const Fault& f) {
    EXPECT_EQ(f.number(), err::kInvalidCall);
    EXPECT_EQ(f.description(), "Unknown process variable '" + name + "'");
  }
}

TEST(Variables, SeedFileSkipsCommentsAndBlankLinesAndKeepsEverythingAfterTheFirstEquals) {
  test::TempDir dir;
  // Windows and Unix line ends are mixed. If the carriage return were kept, the value of the first
  // variable would be "1024\r" and no longer a number.
  const fs::path seed = dir.write("variables.txt",
                                  "# panel start values\r\n"
                                  "\r\n"
                                  "parameter<.aufloesung>=1024\r\n"
                                  "Ch-1.intern<.ocxname>=a=b\n"
                                  "  # indented comment\n"
                                  "no equals sign\n"
                                  "tr1<.dateforarchive>=\n");
  Variables vars(seed);
  EXPECT_EQ(vars.ReadVariable("parameter<.aufloesung>"), Value::i32(1024));
  // The line is split at its first equals sign, so the second one belongs to the value.
  EXPECT_EQ(vars.ReadVariable("Ch-1.intern<.ocxname>"), Value::text("a=b"));
  EXPECT_EQ(vars.ReadVariable("tr1<.dateforarchive>"), Value::text(""));
  expectUnknown([&] { vars.ReadVariable("no equals sign"); }, "no equals sign");
  // Variable names must match in case, unlike file names and language codes.
  expectUnknown([&] { vars.ReadVariable("PARAMETER<.AUFLOESUNG>"); }, "PARAMETER<.AUFLOESUNG>");
}

TEST(Variables, UnknownNamesFailForReadAndWriteAndAWriteCreatesNothing) {
  Variables vars;
  seedFromText(vars, "parameter<.maschinenanzahl>=4\n");
  expectUnknown([&] { vars.ReadVariable("Ch-1.intern<.aktuelle_maschine>"); },
                "Ch-1.intern<.aktuelle_maschine>");
  expectUnknown([&] { vars.WriteVariable("Ch-1.intern<.ocxname>", Value::text("x")); },
                "Ch-1.intern<.ocxname>");
  // Reading after the failed write shows that the write did not add the name.
  expectUnknown([&] { vars.ReadVariable("Ch-1.intern<.ocxname>"); }, "Ch-1.intern<.ocxname>");
}

TEST(Variables, OfTwoLinesWithTheSameNameTheLaterCounts) {
  Variables vars;
  seedFromText(vars, "k=1\nk=2\n");
  EXPECT_EQ(vars.ReadVariable("k"), Value::i32(2));
}

TEST(Variables, MissingSeedFileGivesARuntimeWithoutVariables) {
  test::TempDir dir;
  Variables vars(dir.path() / "variables.txt");
  // A missing seed file is no fault in itself; it shows only when a variable is asked for.
  expectUnknown([&] { vars.ReadVariable("parameter<.aufloesung>"); }, "parameter<.aufloesung>");
}

TEST(Variables, AWriteIsSeenByEveryControlOfTheProcess) {
  test::TestPlatform tp;
  seedFromText(tp.variables, "Ch-1.intern<.angewaehlteschicht>=0\n");
  Process process(tp.platform);
  Control first(process);
  Control second(process);
  // Each control reaches the variables through its platform, which both get from the same Process,
  // so the write goes to one shared store. The returned 0 is the result of a successful write.
  EXPECT_EQ(first.platform().variables.WriteVariable("Ch-1.intern<.angewaehlteschicht>", Value::i16(2)), 0);
  EXPECT_EQ(second.platform().variables.ReadVariable("Ch-1.intern<.angewaehlteschicht>"), Value::i16(2));
  EXPECT_EQ(first.platform().variables.ReadVariable("Ch-1.intern<.angewaehlteschicht>"), Value::i16(2));
  // A control made after the write sees it too, so creating one must not reset the variables to
  // their seed values.
  Control later(process);
  EXPECT_EQ(later.platform().variables.ReadVariable("Ch-1.intern<.angewaehlteschicht>"), Value::i16(2));
}

TEST(Variables, ReloadTakesChangedAndNewValuesAndKeepsTheRest) {
  test::TempDir dir;
  const fs::path seed = dir.write("variables.txt", "first<.fault>=17\nparameter<.aufloesung>=1024\n");
  Variables vars(seed);
  vars.WriteVariable("parameter<.aufloesung>", Value::i32(800));
  vars.define("Ch-1.intern<.ocxname>", Value::text("QMV_VazezeDur"));

  // The new content changes one variable, adds another and no longer lists parameter<.aufloesung>.
  // That one must keep the written 800 and not fall back to 1024, and the name added by define
  // stays as well.
  dir.write("variables.txt", "first<.fault>=23\nnew<.var>=yes\n");
  vars.reload();
  EXPECT_EQ(vars.ReadVariable("first<.fault>"), Value::i32(23));
  EXPECT_EQ(vars.ReadVariable("new<.var>"), Value::text("yes"));
  EXPECT_EQ(vars.ReadVariable("parameter<.aufloesung>"), Value::i32(800));
  EXPECT_EQ(vars.ReadVariable("Ch-1.intern<.ocxname>"), Value::text("QMV_VazezeDur"));

  // With the file gone, a reload changes nothing, so a file that is briefly absent does not cost
  // the running panel its values.
  fs::remove(seed);
  vars.reload();
  EXPECT_EQ(vars.ReadVariable("first<.fault>"), Value::i32(23));
  EXPECT_EQ(vars.ReadVariable("new<.var>"), Value::text("yes"));
}

// --- texts ------------------------------------------------------------------------------------------

class TextsTest : public ::testing::Test {
 protected:
  TextsTest() {
    dir.write("texts/en.txt", "# English\n@QMV_Status.0=Status\nAlarms.M1.17=Door open\n");
    // The file starts with a UTF-8 byte order mark. If it were left on, the first key would not be
    // @QMV_Status.0 and its lookup would return the key. The upper-case file name must still give
    // the language "de".
    dir.write("texts/DE.txt", "\xEF\xBB\xBF@QMV_Status.0=Status\r\nAlarms.M1.17=T\xC3\xBCr offen\r\n\r\n");
    dir.write("texts/readme.md", "not=a language\n");
  }
  test::TempDir dir;
  Texts texts;
};

TEST_F(TextsTest, LoadsEveryLanguageFileAndStartsInGerman) {
  texts.loadFolder(dir.path() / "texts");
  // Codes come out in lower case and sorted, and readme.md adds no language even though it holds a
  // line with an equals sign.
  EXPECT_EQ(texts.languages(), (std::vector<std::string>{"de", "en"}));
  EXPECT_EQ(texts.language(), "de");
  EXPECT_EQ(texts.LookupText("@QMV_Status.0"), "Status");
  EXPECT_EQ(texts.LookupText("Alarms.M1.17"), "T\xC3\xBCr offen");
}

TEST_F(TextsTest, WithoutGermanTheFirstLanguageAlphabeticallyIsCurrent) {
  dir.write("other/fr.txt", "k=fr\n");
  dir.write("other/en.txt", "k=en\n");
  texts.loadFolder(dir.path() / "other");
  EXPECT_EQ(texts.language(), "en");
  EXPECT_EQ(texts.LookupText("k"), "en");
}

TEST_F(TextsTest, LanguageSwitchChangesLookupsAndAnUnknownLanguageIsIgnored) {
  texts.loadFolder(dir.path() / "texts");
  // The language is matched without case, so "EN" selects en. The unknown "fr" below leaves en
  // current instead of clearing it.
  texts.setLanguage("EN");
  EXPECT_EQ(texts.language(), "en");
  EXPECT_EQ(texts.LookupText("Alarms.M1.17"), "Door open");
  texts.setLanguage("fr");
  EXPECT_EQ(texts.language(), "en");
  EXPECT_EQ(texts.LookupText("Alarms.M1.17"), "Door open");
}

TEST_F(TextsTest, AMissingKeyOrNoTextsAtAllGiveTheKeyItself) {
  // Three situations give the key back: nothing loaded yet, a folder that does not exist, and
  // loaded texts without this key.
  EXPECT_EQ(texts.LookupText("Alarms.M1.17"), "Alarms.M1.17");
  texts.loadFolder(dir.path() / "missing");
  EXPECT_EQ(texts.LookupText("Alarms.M1.17"), "Alarms.M1.17");
  texts.loadFolder(dir.path() / "texts");
  EXPECT_EQ(texts.LookupText("Alarms.M1.99"), "Alarms.M1.99");
}

TEST_F(TextsTest, OfTwoLinesWithTheSameKeyTheFirstCounts) {
  dir.write("texts/en.txt", "k=first\nk=second\n");
  texts.loadFolder(dir.path() / "texts");
  texts.setLanguage("en");
  // The first line wins here, the opposite of Variables, where the later of two equal names
  // counts.
  EXPECT_EQ(texts.LookupText("k"), "first");
}

// With add, the order of the calls decides and German gets no preference, unlike loadFolder, which
// picks de when it is there.
TEST(Texts, FirstAddedLanguageIsCurrent) {
  Texts texts;
  texts.add("en", "k", "en");
  texts.add("de", "k", "de");
  EXPECT_EQ(texts.LookupText("k"), "en");
  texts.setLanguage("de");
  EXPECT_EQ(texts.LookupText("k"), "de");
}

}  // namespace
}  // namespace qmv::hmi
