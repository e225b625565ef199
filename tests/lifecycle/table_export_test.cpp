/*
 * Checks how table rows turn into CSV text: the quoting of single fields, the choice of columns,
 * the headings in each language and the number formats. csvField() is tested alone with a list of
 * cases, tableCsv() with whole expected files. The flags of TableRows decide which columns there
 * are, and the entries only fill them. tableColumns() serves both the CSV and the workbook, told
 * apart by its last argument.
 */
#include "lifecycle/table_export.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qmv {
namespace {

struct FieldCase {
  const char* name;
  const char *text, *csv;
};

// Makes the test library print the case's name instead of the bytes of its pointers.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class CsvField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, QuotesWhatNeedsIt) { EXPECT_EQ(csvField(GetParam().text), GetParam().csv); }

// Two rules work together. A comma, a quote, a line feed or a carriage return puts the field in
// quotes, with inner quotes doubled. A leading =, +, -, @, tab or carriage return gets an
// apostrophe in front, unless the field is a plain negative number such as -12. The apostrophe
// lies inside the quotes, so it is added first.
INSTANTIATE_TEST_SUITE_P(Fields, CsvField,
                         ::testing::ValuesIn(std::vector<FieldCase>{
                             {"Plain", "Druckluft zu niedrig", "Druckluft zu niedrig"},
                             {"Umlaut", "Schutztür offen", "Schutztür offen"},
                             {"Empty", "", ""},
                             {"Comma", "Greifer, links", "\"Greifer, links\""},
                             {"Quote", "Tür \"B\"", "\"Tür \"\"B\"\"\""},
                             {"LineFeed", "a\nb", "\"a\nb\""},
                             {"CarriageReturn", "a\rb", "\"a\rb\""},
                             {"QuoteOnly", "\"", "\"\"\"\""},
                             // What a spreadsheet would run as a formula shows as text.
                             {"Equals", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                             {"Plus", "+1+2", "'+1+2"},
                             {"MinusFormula", "-2+cmd|' /C calc'!A0", "'-2+cmd|' /C calc'!A0"},
                             {"At", "@SUM(A1)", "'@SUM(A1)"},
                             {"Tab", "\t=1", "'\t=1"},
                             {"LeadingCarriageReturn", "\r=1", "\"'\r=1\""},
                             {"MinusWord", "-Zylinder", "'-Zylinder"},
                             {"NegativeNumber", "-12", "-12"},
                             {"NegativeFraction", "-0.5", "-0.5"},
                             {"MinusAlone", "-", "'-"},
                             {"InnerEquals", "a=b", "a=b"},
                         }),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

// Builds an entry as a row would be filled, with the duration given twice: as text in second and
// as days. MTBF and MPBF stay empty unless the caller sets them afterwards.
EntryFigures entry(const char* number, const char* designation, const char* second, double days,
                   const char* count, bool marked) {
  EntryFigures f;
  f.number = number;
  f.designation = designation;
  f.hasSecond = true;
  f.second = second;
  f.secondValue = days;
  f.count = count;
  f.marked = marked;
  return f;
}

// The byte-order mark first, so that a spreadsheet's default import reads UTF-8; the duration in
// days last, which a spreadsheet takes as the duration it is (whole days included). A duration of
// more than a day (a range of shifts) keeps all its hours in "hh:mm:ss".
TEST(TableCsv, AlarmsWithHeaderDurationInSecondsAndDaysAndMarks) {
  TableRows rows;
  rows.valid = true;
  rows.hasSecond = rows.secondIsDuration = rows.hasMtbf = true;
  // 7.5 of a day's 1440 minutes is 7.5 minutes: 450 seconds, or 0.0052083333 days.
  rows.entries.push_back(entry("20", "Tür \"B\", links", "00:07:30", 7.5 / 1440, "5", true));
  rows.entries.back().mtbf = "72";
  rows.entries.back().mpbf = "1440";
  // 1.25 days are 30 hours or 108000 seconds. The text passed in says 06:00:00, which has lost the
  // whole day, so the expected 30:00:00 must come from the days.
  rows.entries.push_back(entry("1", "Not-Aus", "06:00:00", 1.25, "4", false));
  rows.entries.back().mtbf = "90";  // no MPBF: it could not be computed
  // The extra 1e-9 days must vanish. The days column shows 1 / 86400 = 0.0000115741, where the raw
  // value would give 0.0000115751, so days are written from whole seconds.
  rows.entries.push_back(entry("7", "Druck", "00:00:01", 1.0 / 86400 + 1e-9, "1", false));
  rows.entries.push_back(entry("8", "Leer", "00:00:00", 0, "0", false));
  EXPECT_EQ(tableCsv(rows, "de"),
            "\xEF\xBB\xBFNummer,Bezeichnung,Zeit,Zeit [s],Anzahl,MTBF [min],MPBF,Markiert,Zeit [d]\r\n"
            "20,\"Tür \"\"B\"\", links\",00:07:30,450,5,72,1440,x,0.0052083333\r\n"
            "1,Not-Aus,30:00:00,108000,4,90,,,1.25\r\n"
            "7,Druck,00:00:01,1,1,,,,0.0000115741\r\n"
            "8,Leer,00:00:00,0,0,,,,0\r\n");
  // 89 bytes are the mark's 3, the heading's 82, the line end's 2 and the "20" that starts the
  // first row.
  EXPECT_EQ(
      tableCsv(rows, "en").substr(0, 89),
      "\xEF\xBB\xBFNumber,Designation,Duration,Duration [s],Count,MTBF [min],MPBF,Marked,Duration [d]\r\n20");
}

TEST(TableCsv, TheColumnsOfWarningsAndRejects) {
  TableRows warnings;
  warnings.hasSecond = warnings.secondIsDuration = true;
  EXPECT_EQ(tableCsvHeader(warnings, "en"),
            (std::vector<std::string>{"Number", "Designation", "Duration", "Duration [s]", "Count", "Marked",
                                      "Duration [d]"}));
  TableRows rejects;
  // Set without secondIsDuration, so the second value is a counter: it comes after the count and
  // has no seconds or days columns.
  rejects.hasSecond = true;
  rejects.entries.push_back(entry("8", "Etikett fehlt", "15", 0, "13", false));
  // French has no headings of its own here and gets the English ones.
  EXPECT_EQ(tableCsv(rejects, "fr"),
            "\xEF\xBB\xBFNumber,Designation,Count,Counter,Marked\r\n8,Etikett fehlt,13,15,\r\n");
  TableRows noCounter;
  EXPECT_EQ(tableCsvHeader(noCounter, "de"),
            (std::vector<std::string>{"Nummer", "Bezeichnung", "Anzahl", "Markiert"}));
}

// The workbook's columns are the CSV's but the days, which its duration cells hold.
TEST(TableColumns, TheWorkbookHasNoDaysColumn) {
  TableRows alarms;
  alarms.hasSecond = alarms.secondIsDuration = alarms.hasMtbf = true;
  std::vector<TableField> fields;
  for (const TableColumn& column : tableColumns(alarms, "de", false)) fields.push_back(column.field);
  EXPECT_EQ(fields, (std::vector<TableField>{TableField::Number, TableField::Designation,
                                             TableField::Duration, TableField::Seconds, TableField::Count,
                                             TableField::Mtbf, TableField::Mpbf, TableField::Marked}));
  // With the days included, they come after the mark as the last column.
  EXPECT_EQ(tableColumns(alarms, "de", true).back().field, TableField::Days);
}

}  // namespace
}  // namespace qmv
