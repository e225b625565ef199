/*
 * Checks an ini file's way through the store: OpenIni reads it into the tables of process.ini, the
 * lookup and typed readers answer from those tables, OutputIni changes them in memory, and
 * CloseIni writes the file anew if something was changed. The tests compare the bytes on disk with
 * the state the store shows, such as IniOpen, IniChanged and the two counts. Failures while
 * reading or writing back are reported under the name of the calling Procedure, those inside
 * OutputIni or a typed reader under that function's own name. Several tests put failing file
 * operations in place of the real ones, or let two processes compete for one file.
 */
#include "services/ini_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/fake_platform.h"

namespace qmv {
namespace {

namespace fs = std::filesystem;

// A store on "c:\Test.ini" (the folder drive_c of the test project), opened and closed by "Caller".
struct IniStoreTest : test::ControlFixture {
  static constexpr const char* kName = "c:\\Test.ini";
  static constexpr const char* kHost = "drive_c/Test.ini";

  // Made for each test, also for those that start without a file, so that close has a folder to
  // write into.
  IniStoreTest() { fs::create_directories(tp.dir.path() / "drive_c"); }

  void write(const std::string& text) { tp.dir.write(kHost, text); }
  std::string stored() const { return tp.dir.read(kHost); }
  fs::path host() const { return tp.dir.path() / kHost; }
  // The fourth argument is kFalse because kName is a full path and not one to be resolved; the
  // last one decides whether a file that is not found is shown as a message.
  Flag open(Flag report = kFalse) { return OpenIni(process, caller, kName, kFalse, report); }
  void close() { CloseIni(process, caller); }
  std::string find(const std::string& s, const std::string& k) {
    return FindeIniEintrag(process, s, k, kFalse);
  }
  const std::vector<std::string>& messages() const { return tp.host.messages; }
  std::vector<std::string> reports() const { return tp.reports.procedures(); }

  // Its name is what reports() shows when opening or closing fails, which tells such failures from
  // those reported by the store's functions themselves.
  Procedure caller{process.errors, "Caller"};
};

TEST_F(IniStoreTest, LooksUpWithoutRegardToCaseAndKeepsNamesAndValuesAsTheyStand) {
  // "[broken" has no closing bracket and opens no section, so Empty and x still belong to
  // M1_QMV_Status. Text after a closing bracket is ignored, a line may end with or without a
  // carriage return, and the last one needs no line end.
  write(
      "before=0\r\n"
      "[M1_QMV_Status]\r\n"
      "Zoom=60\r\n"
      " Key = v \r\n"
      "[broken\r\n"
      "; a comment\r\n"
      "Empty=\r\n"
      "x=a=b\n"
      "[Other] trailing\n"
      "Zoom=5");
  ASSERT_EQ(open(), kTrue);
  // Case is ignored but blanks are not: " key " finds the entry while "Key" does not. A line is
  // split at its first equals sign, so x holds "a=b".
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"m1_qmv_status", "zoom", "60"},
      {"M1_QMV_STATUS", " key ", " v "},
      {"M1_QMV_Status", "Key", ""},
      {"M1_QMV_Status", "x", "a=b"},
      {"M1_QMV_Status", "Empty", ""},
      {"other", "ZOOM", "5"},
      {"", "before", ""},
      {"broken", "Empty", ""},
      {"Missing", "Zoom", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
  EXPECT_EQ(process.ini.IniSectionCount, 2);
  // The six lines with an equals sign. This includes "before", although a lookup under an empty
  // section name does not find it.
  EXPECT_EQ(process.ini.IniEntryCount, 6);
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(reports().empty());
}

TEST_F(IniStoreTest, ShowsItsMessagesOnlyWhenAskedTo) {
  EXPECT_EQ(open(kFalse), kFalse);
  EXPECT_EQ(FindeIniEintrag(process, "S", "K", kFalse), "");
  EXPECT_TRUE(messages().empty());
  // The store is open even though no file was found, so it has to be closed before it can be
  // opened afresh.
  close();

  EXPECT_EQ(open(kTrue), kFalse);
  EXPECT_EQ(FindeIniEintrag(process, "Sec", "Key", kTrue), "");
  // A missing number gives -1, and the message names the key that was asked for.
  EXPECT_EQ(InputIniInteger(process, "Sec", "Num", kTrue), -1);
  OutputIni(process, "Sec", "Key", Value::object());
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "File 'c:\\Test.ini' not found",
                            "Section [Sec] or Entry 'Key' in file 'c:\\Test.ini' not found",
                            "Section [Sec] or Entry 'Num' in file 'c:\\Test.ini' not found",
                            "Ini Save:  wrong data type  9",
                        }));
  // An object has no text form: that step is reported and the entry is stored empty.
  ASSERT_EQ(tp.reports.calls.size(), 1u);
  EXPECT_EQ(reports(), std::vector<std::string>{"OutputIni"});
  EXPECT_EQ(tp.reports.calls[0].number, err::kTypeMismatch);
  EXPECT_EQ(find("Sec", "Key"), "");
  // The entry counts as a change even though its text could not be formed.
  EXPECT_EQ(process.ini.IniChanged, kTrue);
}

TEST_F(IniStoreTest, OtherTypesAreReportedByCodeAndStoredInTheirOwnTextForm) {
  open();
  OutputIni(process, "S", "Date", Value::date(serialFromCivil(2024, 3, 1)));
  OutputIni(process, "S", "Nothing", Value());
  // Shown although the store was opened without messages: the note about a wrong type does not
  // depend on that flag. The codes are 7 for a date and 0 for an empty value, and both are stored
  // without a failure report.
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Ini Save:  wrong data type  7", "Ini Save:  wrong data type  0"}));
  EXPECT_EQ(find("S", "Date"), "2024-03-01");
  EXPECT_EQ(find("S", "Nothing"), "");
  EXPECT_TRUE(reports().empty());
}

TEST_F(IniStoreTest, TypedReadersConvertTheFoundText) {
  write(
      "[S]\r\nhalfDown=12.5\r\nhalfUp=13.5\r\nneg=-3\r\nunit=7 px\r\nword=abc\r\nempty=\r\n"
      "t1=true\r\nt2=True\r\nt3=TRUE\r\none=1\r\nblankTrue= true\r\n");
  open();
  // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. "7 px" gives its leading
  // number and "abc" gives 0, while an empty value is treated like a missing one and gives -1.
  struct IntCase {
    const char* key;
    std::int16_t expected;
  } ints[] = {{"halfDown", 12}, {"halfUp", 14}, {"neg", -3},    {"unit", 7},
              {"word", 0},      {"empty", -1},  {"missing", -1}};
  for (const IntCase& c : ints) EXPECT_EQ(InputIniInteger(process, "s", c.key, kFalse), c.expected) << c.key;
  // Only the word true counts here, in whatever case. The value keeps the blank after its equals
  // sign, so " true" does not match, and neither does 1.
  struct FlagCase {
    const char* key;
    Flag expected;
  } flags[] = {{"t1", kTrue},   {"t2", kTrue},         {"t3", kTrue},
               {"one", kFalse}, {"blankTrue", kFalse}, {"missing", kFalse}};
  for (const FlagCase& c : flags)
    EXPECT_EQ(InputIniBoolean(process, "S", c.key, kFalse), c.expected) << c.key;
  EXPECT_EQ(InputIniString(process, "S", "UNIT", kFalse), "7 px");
  EXPECT_TRUE(reports().empty());
}

TEST_F(IniStoreTest, IntegerOutsideSixteenBitsIsReportedAndGivesZero) {
  write("[S]\r\nbig=32768\r\nlow=-32769\r\nedge=32767\r\n");
  open();
  // One past the 16-bit range on either side is an overflow reported by the reader itself. The
  // result is then 0 and not the -1 of a missing entry.
  EXPECT_EQ(InputIniInteger(process, "S", "big", kFalse), 0);
  EXPECT_EQ(InputIniInteger(process, "S", "low", kFalse), 0);
  EXPECT_EQ(InputIniInteger(process, "S", "edge", kFalse), 32767);
  EXPECT_EQ(reports(), (std::vector<std::string>{"InputIniInteger", "InputIniInteger"}));
  EXPECT_EQ(tp.reports.calls[0].number, err::kOverflow);
}

TEST_F(IniStoreTest, WritesChangesInFileOrderNewKeysAfterTheirSectionNewSectionsAtTheEnd) {
  write("[A]\r\na1=1\r\n[Empty]\r\n[B]\r\nb1=x\r\n");
  ASSERT_EQ(open(), kTrue);
  OutputIni(process, "a", "A1", Value::i16(60));  // existing entry keeps its place and its spelling
  OutputIni(process, "A", "Flag", Value::flag(true));
  // Text is trimmed on its way into the store, whereas a value read from a file keeps its blanks.
  // Section C does not exist yet and is added behind B.
  OutputIni(process, "C", "Text", Value::text(" abc "));
  // A 32-bit number is written as it is; the 16-bit limit applies to reading with InputIniInteger.
  OutputIni(process, "empty", "e", Value::i32(70000));
  OutputIni(process, "B", "half", Value::dbl(2.5));
  OutputIni(process, "B", "single", Value::single(1.5f));
  OutputIni(process, "B", "byte", Value::byte(200));
  // Section A gets another key after C was added, and it still lands behind Flag within A.
  OutputIni(process, "A", "off", Value::flag(false));
  EXPECT_EQ(find("C", "text"), "abc");
  close();
  EXPECT_EQ(stored(),
            "[A]\r\na1=60\r\nFlag=true\r\noff=false\r\n"
            "[Empty]\r\ne=70000\r\n"
            "[B]\r\nb1=x\r\nhalf=2.5\r\nsingle=1.5\r\nbyte=200\r\n"
            "[C]\r\nText=abc\r\n");
  EXPECT_FALSE(fs::exists(host().string() + ".tmp"));
  EXPECT_EQ(process.ini.IniOpen, kFalse);
  EXPECT_TRUE(reports().empty());
}

TEST_F(IniStoreTest, RewriteLosesCommentsAndEntriesBeforeTheFirstSectionButNoChangeWritesNothing) {
  const std::string text = "orphan=1\r\n; comment\r\n[S]\r\nk=1\r\n\r\n";
  write(text);
  open();
  // Reading does not mark the store as changed, so the close below leaves the file as it is, with
  // the orphan, the comment and the blank line.
  EXPECT_EQ(InputIniInteger(process, "S", "k", kFalse), 1);
  close();
  EXPECT_EQ(stored(), text);

  open();
  OutputIni(process, "S", "k", Value::i16(2));
  close();
  // A changed store is written out from its sections and their entries, so whatever belongs to
  // none of them is dropped.
  EXPECT_EQ(stored(), "[S]\r\nk=2\r\n");
}

TEST_F(IniStoreTest, MissingFileGivesAnOpenEmptyStoreThatCloseCreates) {
  EXPECT_EQ(open(kFalse), kFalse);
  EXPECT_EQ(process.ini.IniOpen, kTrue);
  close();
  // Without a change, close does not even create an empty file.
  EXPECT_FALSE(fs::exists(host()));

  // Opening answers kFalse again, yet the store takes entries, and the changed tables make close
  // create the file.
  open(kFalse);
  OutputIni(process, "Presets", "Zoom", Value::i16(60));
  close();
  EXPECT_EQ(stored(), "[Presets]\r\nZoom=60\r\n");
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(reports().empty());
}

TEST_F(IniStoreTest, FileThatCannotBeReadGivesAnOpenEmptyStoreAndIsLeftAlone) {
  fs::create_directories(host());  // exists, but is no file that can be read
  EXPECT_EQ(open(kTrue), kFalse);
  EXPECT_EQ(messages(), std::vector<std::string>{"File 'c:\\Test.ini' not found"});
  // Treated like a missing file, with the same message and an open, empty store and no report. A
  // read that fails with an input error, in contrast, leaves the store closed.
  EXPECT_EQ(process.ini.IniOpen, kTrue);
  EXPECT_EQ(process.ini.IniSectionCount, 0);
  close();
  EXPECT_TRUE(fs::is_directory(host()));
  EXPECT_TRUE(reports().empty());
}

// A file that is there but cannot be read (an input error, or no read right for the panel's user)
// holds presets the store does not know: it stays closed, so nothing is written over them.
TEST_F(IniStoreTest, AFileThatIsThereButCannotBeReadIsReportedAndNeverReplaced) {
  write("[M1_QMV_Status]\r\nZoom=90\r\n[M2_QMV_Status]\r\nZoom=30\r\n");
  // Leaves the stream unopened and sets errno, from which the store sees that the file is there
  // but failed to open.
  process.ini.openFile = [](const fs::path&, std::ifstream&) { errno = EIO; };
  EXPECT_EQ(open(), kFalse);
  EXPECT_EQ(process.ini.IniOpen, kFalse);
  OutputIni(process, "M1_QMV_Status", "Zoom", Value::i16(60));
  close();
  EXPECT_EQ(stored(), "[M1_QMV_Status]\r\nZoom=90\r\n[M2_QMV_Status]\r\nZoom=30\r\n");
  // One report from the opening; writing to the closed store and closing it again add none.
  ASSERT_EQ(tp.reports.calls.size(), 1u);
  EXPECT_EQ(tp.reports.calls[0].number, err::kFileAccess);
  EXPECT_NE(tp.reports.calls[0].description.find("Test.ini (Input/output error)"), std::string::npos);
  EXPECT_EQ(reports(), std::vector<std::string>{"Caller"});
}

// Two panels saving the same file take turns: the second waits for the first to close its store,
// then reads what the first wrote, so neither loses the other's change.
TEST_F(IniStoreTest, TwoWritersOfOneFileTakeTurns) {
  write("[S]\r\na=0\r\nb=0\r\n");
  test::TestPlatform otherPlatform;
  // Both platforms map drive C to the same folder, so the same name leads both stores to one file,
  // while each platform keeps its own reports.
  otherPlatform.files.setDriveRoot('C', tp.dir.path() / "drive_c");
  Process other(otherPlatform.platform);
  // Short, so that the attempt on the held file below gives up after about 50 ms.
  other.ini.lockWait = std::chrono::milliseconds(50);
  Procedure otherCaller(other.errors, "Other");

  ASSERT_EQ(open(), kTrue);
  OutputIni(process, "S", "a", Value::text("1"));
  // The other panel cannot get the file while this one holds it: it reports and writes nothing.
  EXPECT_EQ(OpenIni(other, otherCaller, kName, kFalse, kFalse), kFalse);
  // Has no effect, as the failed open left this store closed; b therefore stays 0 in the first
  // comparison.
  OutputIni(other, "S", "b", Value::text("2"));
  CloseIni(other, otherCaller);
  EXPECT_EQ(otherPlatform.reports.procedures(), std::vector<std::string>{"Other"});
  close();
  EXPECT_EQ(stored(), "[S]\r\na=1\r\nb=0\r\n");

  // Once it is free, the other panel reads this one's change and adds its own.
  ASSERT_EQ(OpenIni(other, otherCaller, kName, kFalse, kFalse), kTrue);
  OutputIni(other, "S", "b", Value::text("2"));
  CloseIni(other, otherCaller);
  EXPECT_EQ(stored(), "[S]\r\na=1\r\nb=2\r\n");
}

// A file the store cannot hold to its end: reading stops, the caller is told under its own name, and
// what was read can be looked up but never written back.
struct OverfullCase {
  const char* name;
  // The whole file, kept so that the test can compare the stored bytes with it afterwards.
  std::string text;
};

class OverfullFileTest : public IniStoreTest, public ::testing::WithParamInterface<OverfullCase> {};

TEST_P(OverfullFileTest, StopsReadingReportsUnderTheCallerAndNeverWritesBack) {
  write(GetParam().text);
  EXPECT_EQ(open(kTrue), kFalse);
  // Closed for changes but still readable: the lookup of k1 below succeeds, while the output after
  // it must not reach the file.
  EXPECT_EQ(process.ini.IniOpen, kFalse);
  ASSERT_EQ(reports(), std::vector<std::string>{"Caller"});
  EXPECT_EQ(tp.reports.calls[0].number, err::kSubscript);
  EXPECT_TRUE(messages().empty());
  EXPECT_LE(process.ini.IniSectionCount, IniStore::kMaxSections);
  EXPECT_LE(process.ini.IniEntryCount, IniStore::kMaxEntries);
  EXPECT_EQ(find("S1", "k1"), "v1");

  OutputIni(process, "S1", "k1", Value::text("changed"));
  close();
  EXPECT_EQ(stored(), GetParam().text);
  // Closing a store that was refused adds no second report.
  EXPECT_EQ(reports().size(), 1u);

  // Nothing of the failed read is left over for the next file.
  write("[Fresh]\r\nk=1\r\n");
  EXPECT_EQ(open(), kTrue);
  EXPECT_EQ(find("Fresh", "k"), "1");
}

// Builds n sections with one entry each, for example "[S1]", "k1=v1", "[S2]", "k2=v2" for 2. The
// line ends are those the store writes, so the text can also be compared with a rewritten file.
std::string sections(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i)
    t += "[S" + std::to_string(i) + "]\r\nk" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
  return t;
}
// Builds a single section S1 with the entries k1 to kn, to fill the entry table while using one
// section only.
std::string entries(int n) {
  std::string t = "[S1]\r\n";
  for (int i = 1; i <= n; ++i) t += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
  return t;
}

// Each text goes one past a single limit: 1001 sections bring just 1001 entries, far from the
// 10000 allowed, and the 10001 entries share one section.
INSTANTIATE_TEST_SUITE_P(Limits, OverfullFileTest,
                         ::testing::Values(OverfullCase{"Section1001", sections(1001)},
                                           OverfullCase{"Entry10001", entries(10001)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniStoreTest, FullTablesMakeOnlyTheStepThatNeedsAPlaceFail) {
  write(entries(10000));
  ASSERT_EQ(open(), kTrue);
  OutputIni(process, "S1", "new", Value::i16(1));
  // Would need a section and an entry. As no entry is free, the step fails as a whole and leaves
  // no empty S2 behind, which the section count of 1 shows.
  OutputIni(process, "S2", "new", Value::i16(1));
  // Overwriting an existing entry takes no new place, so it works in a full table.
  OutputIni(process, "S1", "k2", Value::i16(7));
  EXPECT_EQ(reports(), (std::vector<std::string>{"OutputIni", "OutputIni"}));
  EXPECT_EQ(process.ini.IniEntryCount, 10000);
  EXPECT_EQ(process.ini.IniSectionCount, 1);
  EXPECT_EQ(find("S1", "k2"), "7");
  close();
  // The tables can still be read after closing.
  EXPECT_EQ(find("S1", "k10000"), "v10000");

  write(sections(1000));
  ASSERT_EQ(open(), kTrue);
  // Now the section table is full but 9000 entries are free: a new section fails, while an added
  // key in S1000 succeeds.
  OutputIni(process, "New", "k", Value::i16(1));
  OutputIni(process, "S1000", "extra", Value::i16(2));
  // The two reports from the full entry table above plus the one for section New.
  EXPECT_EQ(reports().size(), 3u);
  close();
  EXPECT_EQ(stored(), sections(999) + "[S1000]\r\nk1000=v1000\r\nextra=2\r\n");
}

// The write-back never damages the file it replaces: each way of failing leaves the old file as
// it was, reported once under the caller's name, with the store closed and no temporary file left.
struct WriteFailure {
  const char* name;
  // Puts one failing operation into the store of the given test; it is a plain function pointer,
  // so it reaches that store through its argument.
  void (*arrange)(IniStoreTest&);
};

class WriteFailureTest : public IniStoreTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(WriteFailureTest, LeavesTheOldFileWholeAndReportsOnceUnderTheCaller) {
  const std::string old = "; operator's file\r\n[S]\r\nk=old\r\n";
  write(old);
  ASSERT_EQ(open(), kTrue);
  // Done after the open, so that reading works and just the write-back meets the failure.
  GetParam().arrange(*this);
  OutputIni(process, "S", "k", Value::text("new"));
  close();
  EXPECT_EQ(stored(), old);
  EXPECT_EQ(reports(), std::vector<std::string>{"Caller"});
  EXPECT_EQ(tp.reports.calls[0].number, err::kFileAccess);
  EXPECT_EQ(process.ini.IniOpen, kFalse);
  EXPECT_EQ(process.ini.IniChanged, kFalse);
  // Looks at what is left in the folder: the ini file itself and its lock file. A forgotten
  // temporary file would show by its extension.
  for (const auto& entry : fs::directory_iterator(host().parent_path()))
    EXPECT_EQ(entry.path().extension(), entry.path() == host() ? ".ini" : ".lock") << entry.path();

  // Back to the default operations. Opening again then shows that the file, and not the lost
  // change, is what the store reads.
  process.ini.fileOperations = {};
  EXPECT_EQ(open(), kTrue);
  EXPECT_EQ(find("S", "k"), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WriteFailureTest,
    ::testing::Values(WriteFailure{"TemporaryCannotBeCreated",
                                   [](IniStoreTest& t) {
                                     // Like the system call, each replacement sets errno and
                                     // returns -1. The three cases fail at successive stages:
                                     // creating the temporary file, filling it, and moving it over
                                     // the old one.
                                     t.process.ini.fileOperations.createTemporary = [](char*, int) {
                                       errno = EACCES;
                                       return -1;
                                     };
                                   }},
                      WriteFailure{"WriteFails",
                                   [](IniStoreTest& t) {
                                     t.process.ini.fileOperations.write = [](int, const void*, std::size_t) {
                                       errno = ENOSPC;
                                       return ssize_t{-1};
                                     };
                                   }},
                      WriteFailure{"RenameFails",
                                   [](IniStoreTest& t) {
                                     // By now the new text is already in the temporary file, so
                                     // the store has to remove that file as well as report.
                                     t.process.ini.fileOperations.rename = [](const char*, const char*) {
                                       errno = ENOSPC;
                                       return -1;
                                     };
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniStoreTest, TargetThatIsAFolderIsNotReplaced) {
  open();
  // The folder appears after the open found nothing there, so it is the write-back in close that
  // meets it.
  fs::create_directories(host() / "inside");
  OutputIni(process, "S", "k", Value::i16(1));
  close();
  EXPECT_TRUE(fs::is_directory(host() / "inside"));
  EXPECT_EQ(reports(), std::vector<std::string>{"Caller"});
  EXPECT_FALSE(fs::exists(host().string() + ".tmp"));
}

// Also when the panel runs as the superuser, who may open any file for writing.
TEST_F(IniStoreTest, ReadOnlyFileIsNotReplaced) {
  write("[S]\r\nk=old\r\n");
  // Renaming over a file needs write permission on its folder, not on the file, so the store must
  // look at the file's own rights to leave it alone.
  fs::permissions(host(), fs::perms::owner_read);
  open();
  OutputIni(process, "S", "k", Value::text("new"));
  close();
  EXPECT_EQ(stored(), "[S]\r\nk=old\r\n");
  EXPECT_EQ(reports(), std::vector<std::string>{"Caller"});
}

TEST_F(IniStoreTest, RewriteKeepsTheFilesAccessRightsAndLinks) {
  const fs::path real = tp.dir.write("drive_c/real/Presets.ini", "[S]\r\nk=old\r\n");
  // The group's read right would be lost if the new file simply got owner-only rights, so the
  // rewrite has to carry the old ones over.
  const auto rights = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(real, rights);
  // The store opens the link. A rename onto the link's own path would put a plain file in its
  // place, so the file behind it must be the one replaced.
  fs::create_symlink(real, host());
  open();
  OutputIni(process, "S", "k", Value::text("new"));
  close();
  EXPECT_TRUE(fs::is_symlink(host()));
  EXPECT_EQ(tp.dir.read("drive_c/real/Presets.ini"), "[S]\r\nk=new\r\n");
  EXPECT_EQ(fs::status(real).permissions(), rights);
  EXPECT_TRUE(reports().empty());
}

TEST_F(IniStoreTest, OpeningAnOpenStoreEmptiesItAndNothingIsWrittenBack) {
  write("[S]\r\nk=1\r\n");
  ASSERT_EQ(open(), kTrue);
  // A second open without a close does not read the file again: it empties the tables and answers
  // kFalse, and later output does not reach the file.
  EXPECT_EQ(open(), kFalse);
  EXPECT_EQ(find("S", "k"), "");
  OutputIni(process, "S", "other", Value::i16(2));
  close();
  EXPECT_EQ(stored(), "[S]\r\nk=1\r\n");
}

TEST_F(IniStoreTest, ResolvesRelativeNamesAndReportsANameThatCannotBeResolved) {
  tp.dir.write("Parameter/Footer.ini", "[Footer]\r\nKey1=F_Exit.gif\r\n");
  // With kTrue the name is resolved below the project folder, where the backslash and the
  // different case still lead to Parameter/Footer.ini.
  EXPECT_EQ(OpenIni(process, caller, "parameter\\footer.ini", kTrue, kFalse), kTrue);
  EXPECT_EQ(process.ini.IniFileName, (tp.dir.path() / "Parameter/Footer.ini").string());
  EXPECT_EQ(InputIniString(process, "footer", "key1", kFalse), "F_Exit.gif");
  close();

  write("[S]\r\nk=1\r\n");
  // A full path is not accepted as a relative name. OpenIni reports this under its own name and
  // goes on with an empty file name, hence the quotes with nothing between them in the message.
  EXPECT_EQ(OpenIni(process, caller, kName, kTrue, kTrue), kFalse);
  EXPECT_EQ(reports(), std::vector<std::string>{"OpenIni"});
  EXPECT_EQ(messages(), std::vector<std::string>{"File '' not found"});
  EXPECT_EQ(find("S", "k"), "");
  // The store takes the entry but has no file to write it to, so close adds a report under the
  // caller's name and Test.ini stays as it was.
  OutputIni(process, "S", "k", Value::i16(2));
  close();
  EXPECT_EQ(stored(), "[S]\r\nk=1\r\n");
  EXPECT_EQ(reports(), (std::vector<std::string>{"OpenIni", "Caller"}));
}

}  // namespace
}  // namespace qmv
