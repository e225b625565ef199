#include "platform/datalib/sheet_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fault.h"
#include "support/fake_platform.h"
#include "support/faults.h"
#include "support/platform_helpers.h"

namespace qmv::datalib {
namespace {

using test::moveEntry;

namespace fs = std::filesystem;
using test::faultOf;

// Cells as text, columns joined by ",", rows by "|"; "#" marks an empty element.
std::string render(const Table& t) {
  std::string out;
  for (int j = t.lbound(2); j <= t.ubound(2); ++j) {
    if (j > t.lbound(2)) out += "|";
    for (int i = t.lbound(1); i <= t.ubound(1); ++i) {
      if (i > t.lbound(1)) out += ",";
      const Value& v = t.at(i, j);
      out += v.isEmpty() ? "#" : toText(v);
    }
  }
  return out;
}

std::string bounds(const Table& t) {
  return std::to_string(t.lbound(1)) + ".." + std::to_string(t.ubound(1)) + "," +
         std::to_string(t.lbound(2)) + ".." + std::to_string(t.ubound(2));
}

struct SheetLibraryTest : ::testing::Test {
  test::TempDir dir;
  SheetLibrary lib{dir.path()};
  int wakeUps = 0;

  SheetLibraryTest() {
    lib.wakeUp = [this] { ++wakeUps; };
  }

  void sheet(const std::string& name, const std::string& text) { dir.write(name, text); }

  // A connected object that counts its events in `*events`.
  std::unique_ptr<DataObject> open(const std::string& item, int* events = nullptr) {
    std::unique_ptr<DataObject> o = lib.create();
    if (events) o->OnNewData = [events] { ++*events; };
    o->Open(item, 0, 5000);
    return o;
  }

  static Table get(DataObject& o, int kind, int order = -1) {
    Table t;
    o.GetData(kind, t, order, 1, 0);
    return t;
  }
};

// --- splitting ------------------------------------------------------------------------------------

struct SplitCase {
  const char* name;
  const char* bytes;
  const char* rows;  // cells joined by ",", rows by "|"
};

std::string renderSheet(const SheetText& s) {
  std::string out;
  for (std::size_t r = 0; r < s.rowCount(); ++r) {
    if (r) out += '|';
    for (std::size_t c = 0; c < s.cellCount(r); ++c) {
      if (c) out += ',';
      out += s.cell(r, c);
    }
  }
  return out;
}

const SplitCase kSplitCases[] = {
    {"PlainLines", "a,b\nc\n", "a,b|c"},
    {"NoFinalLineBreak", "a,b\nc", "a,b|c"},
    {"CarriageReturns", "a,b\r\nc\r\n", "a,b|c"},
    {"ByteOrderMark", "\xEF\xBB\xBFx,y\n", "x,y"},
    {"EmptyCellsAndTrailingComma", ",a,,\n", ",a,,"},
    {"BlankLineIsAnEmptyRow", "a\n\nb\n", "a||b"},
    {"QuotedComma", "\"a,b\",c\n", "a,b,c"},
    {"DoubledQuotes", "\"say \"\"hi\"\"\",x\n", "say \"hi\",x"},
    {"QuotedLineBreak", "\"two\nlines\",x\r\ny\n", "two\nlines,x|y"},
    {"TextAfterClosingQuote", "\"ab\"cd,e\n", "abcd,e"},
    {"UnterminatedQuote", "a,\"open,end\n", "a,open,end\n"},
    {"EmptyFile", "", ""},
};

class SheetSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SheetSplit, SplitsRowsAndCells) {
  const SheetText sheet{std::string(GetParam().bytes)};
  EXPECT_EQ(renderSheet(sheet), GetParam().rows);
  EXPECT_EQ(sheet.cell(0, 99), "");
  EXPECT_EQ(sheet.cell(99, 0), "");
}

// Read as far as a row, a sheet gives the rows the whole sheet has there, whatever the quotes.
void expectReadAsFarAsEachRowAgrees(const std::string& bytes, std::size_t firstRow = 1) {
  const SheetText whole{std::string(bytes)};
  test::TempDir dir;
  const auto file = dir.write("s.csv", bytes);
  for (std::size_t rows = firstRow; rows <= whole.rowCount(); ++rows) {
    const SheetText part = readSheet(file, rows);
    ASSERT_EQ(part.rowCount(), rows);
    const std::size_t last = rows - 1;
    ASSERT_EQ(part.cellCount(last), whole.cellCount(last)) << "row " << last;
    for (std::size_t c = 0; c < whole.cellCount(last); ++c)
      EXPECT_EQ(part.cell(last, c), whole.cell(last, c)) << "row " << last << ", cell " << c;
  }
}

TEST_P(SheetSplit, ReadAsFarAsARowGivesTheWholeSheetsRows) {
  if (SheetText{std::string(GetParam().bytes)}.cutOff()) {
    // Cut off inside a quoted cell: refused as far as its first row too.
    test::TempDir dir;
    EXPECT_THROW(readSheet(dir.write("s.csv", GetParam().bytes), 1), Fault);
    return;
  }
  expectReadAsFarAsEachRowAgrees(GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sheet of more than a MiB is read a MiB at a time: a quote right after the first MiB opens a
// quoted cell only where a cell starts, whether the MiB before it held a quote or none.
TEST(SheetRead, AQuoteAfterTheFirstMiBCountsAsInTheWholeSheet) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::pair<char, const char*> kEnds[] = {
      {'x', "\"q\nr\",s\nt\n"},   // inside a cell: the quote is a letter of it
      {',', "\"m\nn\"\nt\n"},     // after a comma: it opens a quoted cell
      {'\n', "\"m\nn\",o\nt\n"},  // at a row's start: it opens one too
  };
  for (const auto& [last, after] : kEnds) {
    for (const bool quoteBefore : {false, true}) {
      std::string bytes = quoteBefore ? "\"a\nb\",c\n" : "a,b,c\n";
      while (bytes.size() + 4 <= kMiB - 1) bytes += "1,2\n";
      bytes.append(kMiB - 1 - bytes.size(), '9');
      bytes += last;
      bytes += after;
      SCOPED_TRACE(std::string(quoteBefore ? "a quote before, " : "no quote before, ") + "then " + after);
      expectReadAsFarAsEachRowAgrees(bytes, SheetText{std::string(bytes)}.rowCount() - 3);
    }
  }
}

// --- cell values ----------------------------------------------------------------------------------

struct ValueCase {
  const char* name;
  const char* cell;
  VType type;
  double number;     // for numeric kinds
  const char* text;  // toText of the value
};

const double kDec26 = serialFromCivil(2022, 12, 26);

const ValueCase kValueCases[] = {
    {"Whole", "10000", VType::Double, 10000, "10000"},
    {"Negative", "-3.5", VType::Double, -3.5, "-3.5"},
    {"Exponent", "1e3", VType::Double, 1000, "1000"},
    {"PlusSign", "+7", VType::Double, 7, "7"},
    {"LeadingPoint", ".25", VType::Double, 0.25, "0.25"},
    {"Blanks", " 12 ", VType::Double, 12, "12"},
    {"Date", "2022-12-26", VType::Date, kDec26, "2022-12-26"},
    {"LeapDay", "2024-02-29", VType::Date, serialFromCivil(2024, 2, 29), "2024-02-29"},
    {"Time", "06:30:00", VType::Date, 0.2708333333333333, "06:30:00"},
    {"TimeOneHourDigit", "6:00:00", VType::Date, 0.25, "06:00:00"},
    {"DateAndTime", "2022-12-26 18:00:00", VType::Date, kDec26 + 0.75, "2022-12-26 18:00:00"},
    {"Empty", "", VType::Empty, 0, ""},
    {"BlanksOnly", "  ", VType::Empty, 0, ""},
    {"Text", "Not-Aus", VType::String, 0, "Not-Aus"},
    {"NoCalendarDate", "2022-13-01", VType::String, 0, "2022-13-01"},
    {"NotALeapDay", "2023-02-29", VType::String, 0, "2023-02-29"},
    {"HourBeyondDay", "24:00:00", VType::String, 0, "24:00:00"},
    {"Infinity", "inf", VType::String, 0, "inf"},
    {"NotANumber", "nan", VType::String, 0, "nan"},
    {"Hexadecimal", "0x10", VType::String, 0, "0x10"},
    {"DoubleSign", "+-1", VType::String, 0, "+-1"},
    {"OutOfRange", "1e999", VType::String, 0, "1e999"},
    {"NumberWithUnit", "12 s", VType::String, 0, "12 s"},
};

class CellValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CellValue, ReadsKindAndValue) {
  const ValueCase& c = GetParam();
  const Value v = cellValue(c.cell);
  EXPECT_EQ(v.type(), c.type);
  if (v.isNumeric()) {
    EXPECT_DOUBLE_EQ(v.number(), c.number);
  }
  EXPECT_EQ(toText(v), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CellValue, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Numbers must read exactly as from_chars reads them, whichever way the library takes to them:
// the reading the library promises, with from_chars as the judge.
bool readsAsNumber(std::string_view s, double& out) {
  const std::size_t from = s[0] == '+' ? 1 : 0;
  const std::size_t mantissa = from == 0 && s[0] == '-' ? 1 : from;
  if (mantissa >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[mantissa])) || s[mantissa] == '.'))
    return false;
  const auto [end, ec] =
      std::from_chars(s.data() + from, s.data() + s.size(), out, std::chars_format::general);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

void expectReadAsFromChars(const std::string& s) {
  double expected = 0;
  const Value v = cellValue(s);
  if (readsAsNumber(s, expected)) {
    ASSERT_EQ(v.type(), VType::Double) << s;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v.number()), std::bit_cast<std::uint64_t>(expected))
        << s << " read as " << v.number() << ", expected " << expected;
  } else {
    EXPECT_EQ(v.type(), VType::String) << s;
  }
}

TEST(CellNumbers, ReadExactlyAsFromChars) {
  for (const char* s : {"0.1",
                        "0.2",
                        "0.3",
                        "0.067900",
                        "123456789012345",
                        "1234567890123456789",
                        "12345678901234567890",
                        "9007199254740992",
                        "9007199254740993",
                        "9007199254740995",
                        "1e22",
                        "1e23",
                        "-1e22",
                        "1e-22",
                        "1e-23",
                        "123e-24",
                        "4.5e21",
                        "9007199254740993e-5",
                        "-0",
                        "+0",
                        "-0.0",
                        "0e999",
                        "0.000",
                        "1.7976931348623157e308",
                        "1.7976931348623159e308",
                        "4.9e-324",
                        "2.4e-324",
                        "2.2250738585072014e-308",
                        "1.",
                        "-1.",
                        ".5",
                        "-.5",
                        "+.5",
                        ".",
                        "-",
                        "+",
                        "5e",
                        "1e+",
                        "1e-",
                        "1e+05",
                        "1E5",
                        "1e0000000000000000022",
                        "0000000000000000000000001",
                        "0.00000000000000000000000000001",
                        "3.14159265358979323846",
                        "0.30000000000000004",
                        "1.5.2",
                        "1e5.5",
                        "--1",
                        "1-",
                        "12a",
                        "1 2",
                        "+-1",
                        "0x1p3"})
    expectReadAsFromChars(s);
}

// Random decimals around the limits of the exact reading: digit counts near 15 to 20, exponents
// near 22, points anywhere.
TEST(CellNumbers, RandomDecimalsReadExactlyAsFromChars) {
  std::mt19937 random(20221226);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int k = 0; k < 20000; ++k) {
    std::string s;
    if (below(4) == 0) s += below(2) ? "-" : "+";
    const int digits = 1 + below(21);
    const int point = below(digits + 2) - 1;  // -1: no point
    for (int d = 0; d < digits; ++d) {
      if (d == point) s += '.';
      s += static_cast<char>('0' + (d == 0 && below(3) == 0 ? 0 : below(10)));
    }
    if (below(3) == 0) {
      s += below(2) ? 'e' : 'E';
      if (below(2)) s += below(2) ? "-" : "+";
      s += std::to_string(below(30));
    }
    expectReadAsFromChars(s);
  }
}

// Cells converted while the split passes them read as each cell alone reads: the same kind, the
// same bits, wherever the cell stands (first, inside, last before "\n" or "\r\n", at the end of
// the file) and whatever it holds.
void expectConvertedAsAlone(const std::vector<std::string>& cells) {
  std::string bytes;
  constexpr std::size_t kColumns = 3;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    bytes += cells[k];
    bytes += k % kColumns + 1 < kColumns ? "," : k % 2 ? "\r\n" : "\n";
  }
  bytes += "x," + cells.front();                             // a last line without its line end
  const std::size_t rows = cells.size() / kColumns + 1 + 1;  // and one the sheet lacks
  test::TempDir dir;
  const auto file = dir.write("s.csv", bytes);
  std::vector<Value> values(rows * 2);
  const ValuesOnTheWay onTheWay{0, rows, 1, 2, values.data()};
  SheetText sheet;
  readSheet(file, SIZE_MAX, sheet, &onTheWay);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < 2; ++c) {
      const Value alone = cellValue(sheet.cell(r, c + 1));
      const Value& converted = values[r * 2 + c];
      ASSERT_EQ(converted.type(), alone.type()) << "row " << r << ", cell " << c + 1;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(converted.number()),
                std::bit_cast<std::uint64_t>(alone.number()))
          << sheet.cell(r, c + 1);
      EXPECT_EQ(converted.str(), alone.str());
    }
}

TEST(CellsOnTheWay, ReadAsEachCellAlone) {
  std::vector<std::string> cells;
  for (const ValueCase& c : kValueCases) cells.push_back(c.cell);
  for (const char* c :
       {"-0", "-", "+", ".", "1.", "-.5", "007", "12345678901234567890", "9007199254740993",
        "0.0000000000000000000001", "1\r", "12\"", "\"3\"", "\"\"", "4 ", "5\t", "1.2.3", "--1",
        // Around the digit counts that read at once (15), that are looked at closer (16 to 19) and
        // that take the long way, and signs or points alone.
        "123456789012345", "1234567890123456", "9007199254740992", "9007199254740993", "999999999999999.9",
        "0.000000000000001", "0.0000000000000000000001", "-.000000000000000000001", "+", "-.", "+.5", ".e1",
        "1\rx", "1\r\r", "-0.0", "1e5", "00000000000000000001"})
    cells.push_back(c);
  // Each cell once in every column.
  for (std::size_t shift = 0; shift < 3; ++shift) {
    std::vector<std::string> shifted(cells.begin() + static_cast<std::ptrdiff_t>(shift), cells.end());
    shifted.insert(shifted.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(shift));
    expectConvertedAsAlone(shifted);
  }
  std::mt19937 random(20221227);
  std::vector<std::string> decimals;
  for (int k = 0; k < 3000; ++k) {
    std::string s = random() % 5 == 0 ? "-" : "";
    for (int d = 0, digits = 1 + static_cast<int>(random() % 20); d < digits; ++d)
      s += static_cast<char>('0' + random() % 10);
    if (random() % 2) s.insert(s.size() - random() % s.size(), ".");
    decimals.push_back(s);
  }
  expectConvertedAsAlone(decimals);
}

// Whatever rectangle is converted on the way, over rows short or long, blank, quoted or cut off:
// the split is the one without values, each cell asked for reads as it alone reads, and those the
// sheet lacks are empty.
TEST(CellsOnTheWay, AnyRangeOverRaggedRowsSplitsAsWithoutValues) {
  std::vector<std::string> sheets;
  for (const SplitCase& c : kSplitCases) sheets.push_back(c.bytes);
  for (const char* s : {"1\n2,3\n\n4,5,6,7\n,\n8,,9", "-1,\"2\",3.5\r\n1\r\n\r\n\"x\"y,2\r\n,,,,4\r",
                        "12,\"\"\"3\",0.25,x\n7\n\"a\nb\",8,9,10\n", "5,6\n7,8,"})
    sheets.push_back(s);
  test::TempDir dir;
  for (const std::string& bytes : sheets) {
    const auto file = dir.write("s.csv", bytes);
    SheetText plain;
    bool refused = false;
    try {
      readSheet(file, SIZE_MAX, plain);
    } catch (const Fault&) {
      refused = true;
    }
    for (std::size_t firstRow = 0; firstRow < 3; ++firstRow)
      for (std::size_t firstColumn = 0; firstColumn < 4; ++firstColumn)
        for (std::size_t columns = 1; columns <= 3; ++columns) {
          const std::size_t rows = plain.rowCount() + 2;
          std::vector<Value> values(rows * columns, Value::text("old"));
          const ValuesOnTheWay onTheWay{firstRow, rows, firstColumn, columns, values.data()};
          SheetText sheet;
          const std::string where = "sheet \"" + bytes + "\", from row " + std::to_string(firstRow) +
                                    ", column " + std::to_string(firstColumn) + ", " +
                                    std::to_string(columns) + " columns";
          if (refused) {
            EXPECT_THROW(readSheet(file, SIZE_MAX, sheet, &onTheWay), Fault) << where;
            continue;
          }
          readSheet(file, SIZE_MAX, sheet, &onTheWay);
          ASSERT_EQ(renderSheet(sheet), renderSheet(plain)) << where;
          for (std::size_t r = 0; r < sheet.rowCount(); ++r)
            ASSERT_EQ(sheet.cellCount(r), plain.cellCount(r)) << where;
          for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < columns; ++c) {
              const Value alone = cellValue(sheet.cell(firstRow + r, firstColumn + c));
              const Value& converted = values[r * columns + c];
              EXPECT_EQ(converted.type(), alone.type()) << where << ", row " << r << ", cell " << c;
              EXPECT_EQ(std::bit_cast<std::uint64_t>(converted.number()),
                        std::bit_cast<std::uint64_t>(alone.number()))
                  << where;
              EXPECT_EQ(converted.str(), alone.str()) << where;
            }
        }
  }
}

// --- ranges and bounds ----------------------------------------------------------------------------

struct RangeCase {
  const char* name;
  const char* ranges;
  const char* bounds;
  const char* cells;
};

// Row 2 is short, row 4 is the last line; column AB holds "wide".
const std::string kGridSheet =
    "a1,b1,c1,d1\n"
    "a2\n"
    "a3,b3,c3,,e3" +
    std::string(23, ',') + "wide\n" + "a4,b4,c4,d4\n";

const RangeCase kRangeCases[] = {
    {"OneCell", "B1", "0..0,0..0", "b1"},
    {"Rectangle", "A1-C3", "0..2,0..2", "a1,b1,c1|a2,#,#|a3,b3,c3"},
    {"CornersReversed", "C3-A1", "0..2,0..2", "a1,b1,c1|a2,#,#|a3,b3,c3"},
    {"LowerCaseLetters", "b3-d3", "0..2,0..0", "b3,c3,#"},
    {"MultiLetterColumn", "AA3-AB3", "0..1,0..0", "#,wide"},
    {"BeyondLastLine", "D4-D6", "0..0,0..2", "d4|#|#"},
    {"EmptyCellInLine", "D3-E3", "0..1,0..0", "#,e3"},
};

class SheetRanges : public SheetLibraryTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SheetRanges, DeliverTheRectangle) {
  sheet("grid.csv", kGridSheet);
  auto o = open(std::string("grid!") + GetParam().ranges);
  const Table t = get(*o, 0);
  EXPECT_EQ(bounds(t), GetParam().bounds);
  EXPECT_EQ(render(t), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetRanges, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetLibraryTest, KindsFollowTheItemList) {
  sheet("shift.csv", "\n\n\n\n\n\nDate,2022-12-26\nTime,06:00:00,14:00:00\n");
  auto o = open("shift!B7, B8-C8");
  const Table date = get(*o, 0);
  EXPECT_EQ(date.at(0, 0).type(), VType::Date);
  EXPECT_EQ(render(date), "2022-12-26");
  EXPECT_EQ(render(get(*o, 1)), "06:00:00,14:00:00");
  for (int kind : {2, -1}) {
    const Fault f = faultOf([&] { get(*o, kind); });
    EXPECT_EQ(f.number(), err::kSubscript);
    EXPECT_EQ(f.description(), "No range " + std::to_string(kind) + " in the data item");
    EXPECT_EQ(f.source(), "KawoLib");
  }
}

TEST_F(SheetLibraryTest, GetDataBeforeOpenFailsAndLeavesTheResult) {
  auto o = lib.create();
  Table t(0, 0, 0, 0);
  t.at(0, 0) = Value::dbl(1);
  const Fault f = faultOf([&] { o->GetData(0, t, -1, 1, 0); });
  EXPECT_EQ(f.description(), "The data object is not connected");
  EXPECT_EQ(render(t), "1");
}

// --- ordering -------------------------------------------------------------------------------------

struct OrderingTest : SheetLibraryTest {
  OrderingTest() {
    // Entry names in column A, values in B and C; row 3 is empty in C, row 4 holds text.
    sheet("s.csv",
          "e1,5,1\n"
          "e2,7,2022-12-26\n"
          "e3,1,\n"
          "e4,9,n/a\n"
          "e5,7,3\n"
          "e6,,0.5\n");
  }
  std::string namesInOrder(int order) {
    auto o = open("s!A1-C6");
    const Table t = get(*o, 0, order);
    std::string names;
    for (int j = 0; j <= t.ubound(2); ++j) names += toText(t.at(0, j)) + " ";
    return names;
  }
};

TEST_F(OrderingTest, LargestFirstStableWithEmptiesLast) {
  EXPECT_EQ(namesInOrder(1), "e4 e2 e5 e1 e3 e6 ");
  // Dates count as numbers; empty and text cells keep their file order behind all numbers.
  EXPECT_EQ(namesInOrder(2), "e2 e5 e1 e6 e3 e4 ");
  EXPECT_EQ(namesInOrder(-1), "e1 e2 e3 e4 e5 e6 ");
}

TEST_F(OrderingTest, WholeRowsMoveTogether) {
  auto o = open("s!A1-C6");
  EXPECT_EQ(render(get(*o, 0, 1)), "e4,9,n/a|e2,7,2022-12-26|e5,7,3|e1,5,1|e3,1,#|e6,#,0.5");
}

// Random columns with many equal numbers, negatives, zeros of both signs, fractions, dates, empties
// and texts, and columns of whole counts only (up to 2^32 - 1, and just beyond; below 4096, as
// counts are, with a -0 among them, and just beyond, one after the other on the same sheet): the
// rows must come in the order a stable sort by number gives, the others behind.
TEST_F(SheetLibraryTest, OrderingMatchesAStableSortOnLargeColumns) {
  std::mt19937 random(4711);
  const std::vector<std::vector<std::string>> kCellSets = {
      {"0", "-0", "3", "-3", "0.5", "2.5e-300", "1e300", "2022-12-26", "06:00:00", "", "n/a"},
      {"0", "-0", "7", "4294967295", "", "n/a", "12"},
      {"0", "7", "4294967296", "", "12"},
      {"0", "4095", "", "n/a", "12"},
      {"0", "-0", "4095", "", "12"},
      {"3", "4096", "", "9"}};
  std::unique_ptr<DataObject> keeper;
  for (int round = 0; round < 15; ++round) {
    const std::vector<std::string>& cells = kCellSets[static_cast<std::size_t>(round) % kCellSets.size()];
    const int lowest = round % kCellSets.size() == 0 ? -10 : 0;
    std::string text;
    const int rows = 1 + static_cast<int>(random() % 3000);
    for (int r = 0; r < rows; ++r) {
      const std::size_t pick = random() % (cells.size() + 3);
      text += std::to_string(r) + "," +
              (pick < cells.size() ? cells[pick] : std::to_string(lowest + static_cast<int>(random() % 50))) +
              "\n";
    }
    sheet("big.csv", text);
    // One sheet all the way, ordered by the one sorter it keeps, whatever an ordering before left.
    lib.filesChanged();
    if (!keeper) keeper = open("big!A1");
    auto o = open("big!A1-B" + std::to_string(rows));
    const Table t = get(*o, 0, 1);
    std::vector<int> expected(static_cast<std::size_t>(rows));
    std::vector<Value> keys;
    const SheetText split{std::string(text)};
    for (int r = 0; r < rows; ++r) {
      expected[static_cast<std::size_t>(r)] = r;
      keys.push_back(cellValue(split.cell(static_cast<std::size_t>(r), 1)));
    }
    const auto numbered = std::stable_partition(expected.begin(), expected.end(), [&](int r) {
      return keys[static_cast<std::size_t>(r)].isNumeric();
    });
    std::stable_sort(expected.begin(), numbered, [&](int a, int b) {
      return keys[static_cast<std::size_t>(a)].number() > keys[static_cast<std::size_t>(b)].number();
    });
    for (int j = 0; j < rows; ++j) {
      ASSERT_EQ(toInt32(t.at(0, j)), expected[static_cast<std::size_t>(j)])
          << "round " << round << ", row " << j;
      EXPECT_EQ(t.at(1, j), keys[static_cast<std::size_t>(expected[static_cast<std::size_t>(j)])]);
    }
  }
}

// The library keeps what it read for the next request: what a caller does with its table must not
// reach the next caller, and each range and order is delivered as asked.
TEST_F(OrderingTest, RepeatedRequestsAreUnaffectedByTheCallersChanges) {
  auto o = open("s!A1-C6,B2-C3");
  Table first = get(*o, 0, 1);
  first.at(0, 0) = Value::text("changed");
  moveEntry(first, 5, 0);
  EXPECT_EQ(render(get(*o, 0, 1)), "e4,9,n/a|e2,7,2022-12-26|e5,7,3|e1,5,1|e3,1,#|e6,#,0.5");
  EXPECT_EQ(render(get(*o, 1, 0)), "7,2022-12-26|1,#");
  EXPECT_EQ(render(get(*o, 0, -1)), "e1,5,1|e2,7,2022-12-26|e3,1,#|e4,9,n/a|e5,7,3|e6,#,0.5");
  EXPECT_EQ(render(get(*o, 0, 2)), "e2,7,2022-12-26|e5,7,3|e1,5,1|e6,#,0.5|e3,1,#|e4,9,n/a");
  EXPECT_EQ(render(get(*o, 0, 1)), "e4,9,n/a|e2,7,2022-12-26|e5,7,3|e1,5,1|e3,1,#|e6,#,0.5");
}

// A cell of blanks only is an empty element, also where the range is ordered by it: behind the
// numbers, as an empty cell is.
TEST_F(SheetLibraryTest, BlanksOnlyCellsAreEmptyAndOrderedBehindTheNumbers) {
  sheet("s.csv", "e1,1\ne2, \ne3,-1\ne4,\t\ne5,0\n");
  auto o = open("s!A1-B5");
  const Table t = get(*o, 0, 1);
  EXPECT_EQ(render(t), "e1,1|e5,0|e3,-1|e2,#|e4,#");
  EXPECT_TRUE(t.at(1, 3).isEmpty());
  EXPECT_TRUE(t.at(1, 4).isEmpty());
}

// Orders asked for one after another, before file order ever was, are each delivered as asked.
TEST_F(OrderingTest, EachOrderIsRightWhenFileOrderIsNeverAskedFor) {
  auto o = open("s!A1-C6");
  EXPECT_EQ(render(get(*o, 0, 2)), "e2,7,2022-12-26|e5,7,3|e1,5,1|e6,#,0.5|e3,1,#|e4,9,n/a");
  EXPECT_EQ(render(get(*o, 0, 0)), "e1,5,1|e2,7,2022-12-26|e3,1,#|e4,9,n/a|e5,7,3|e6,#,0.5");
  EXPECT_EQ(render(get(*o, 0, 1)), "e4,9,n/a|e2,7,2022-12-26|e5,7,3|e1,5,1|e3,1,#|e6,#,0.5");
}

// The library converts each version of a sheet anew into the buffers it kept, whichever order is
// asked for first; the tables callers hold of an earlier version stay as they were.
// A table's origin names the range version and order it holds: the same again for the same
// request, another for another order, range or version, and none once the caller changed it.
TEST_F(OrderingTest, TheSameTableDeliveredAgainHasTheSameOrigin) {
  auto o = open("s!A1-C6,B2-C3");
  const std::uint64_t byCount = get(*o, 0, 1).origin(), inFileOrder = get(*o, 0, -1).origin();
  EXPECT_NE(byCount, 0u);
  EXPECT_NE(inFileOrder, 0u);
  EXPECT_EQ(get(*o, 0, 1).origin(), byCount);
  EXPECT_EQ(get(*o, 0, -1).origin(), inFileOrder);
  EXPECT_NE(inFileOrder, byCount);
  EXPECT_NE(get(*o, 0, 2).origin(), byCount);
  EXPECT_NE(get(*o, 1, -1).origin(), inFileOrder);
  Table written = get(*o, 0, 1), moved = get(*o, 0, 1);
  written.at(1, 0) = Value::dbl(1);
  moved.reorderEntries(0, {1, 0});
  EXPECT_EQ(written.origin(), 0u);
  EXPECT_EQ(moved.origin(), 0u);
  sheet("s.csv", "e1,5,1\ne2,8,2\n");
  lib.filesChanged();
  EXPECT_NE(get(*o, 0, 1).origin(), byCount);
}

TEST_F(SheetLibraryTest, TablesOfAnEarlierVersionStayAsTheyWere) {
  const auto text = [](int version, int rows) {
    std::string s;
    for (int r = 0; r < rows; ++r) {
      s += 'v';
      s += std::to_string(version);
      s += 'r';
      s += std::to_string(r);
      s += ',';
      s += std::to_string((r * 7 + version) % 5);
      s += '\n';
    }
    return s;
  };
  const auto expected = [&](int version, int rows, int order) {
    auto probe = std::make_unique<SheetLibrary>(dir.path());
    dir.write("probe.csv", text(version, rows));
    auto p = probe->create();
    p->Open("probe!A1-B8", 0, 5000);
    return render(get(*p, 0, order));
  };
  sheet("s.csv", text(1, 8));
  auto o = open("s!A1-B8");
  const Table held = get(*o, 0, 1);
  const Table heldInFileOrder = get(*o, 0, -1);
  const std::string first = expected(1, 8, 1), firstInFileOrder = expected(1, 8, -1);
  int version = 1;
  for (int rows : {8, 5, 8, 3}) {
    sheet("s.csv", text(++version, rows));
    lib.filesChanged();
    const bool fileOrderFirst = version % 2 == 0;
    const Table before = get(*o, 0, fileOrderFirst ? -1 : 1), after = get(*o, 0, fileOrderFirst ? 1 : -1);
    const Table& ordered = fileOrderFirst ? after : before;
    const Table& inFileOrder = fileOrderFirst ? before : after;
    EXPECT_EQ(render(ordered), expected(version, rows, 1)) << "version " << version;
    EXPECT_EQ(render(inFileOrder), expected(version, rows, -1)) << "version " << version;
    EXPECT_EQ(render(held), first);
    EXPECT_EQ(render(heldInFileOrder), firstInFileOrder);
  }
}

// Version after version of one sheet, its range converted as the sheet is split into the cells of
// the versions before, and ordered by one column, another, or in file order first: every cell and
// every order is what a library reading that version for the first time delivers. Versions switch
// between texts and none, counts that a counter per value orders and numbers it cannot (a fraction,
// -0, a negative number, 4096, a date), short rows and sheets shorter than the range.
TEST_F(SheetLibraryTest, EachVersionReadOnTheWayIsOrderedAsAFreshRead) {
  const std::vector<std::vector<std::string>> kCellSets = {
      {"", "n/a", "12.0"}, {}, {"2.5"}, {"-0"}, {"-3", ""}, {"4096"}, {"2022-12-26", "x"}, {"4095", ""}};
  const auto identicalTables = [](const Table& a, const Table& b) {
    if (a.ubound(1) != b.ubound(1) || a.ubound(2) != b.ubound(2)) return false;
    for (int j = 0; j <= a.ubound(2); ++j)
      for (int i = 0; i <= a.ubound(1); ++i)
        if (a.at(i, j).type() != b.at(i, j).type() ||
            (a.at(i, j).isText() ? a.at(i, j).str() != b.at(i, j).str() : !a.at(i, j).identical(b.at(i, j))))
          return false;
    return true;
  };
  std::mt19937 random(1207);
  constexpr int kRangeRows = 250;
  sheet("s.csv", "e0,1\n");
  auto o = open("s!A1-C" + std::to_string(kRangeRows));
  for (int version = 0; version < 40; ++version) {
    const std::vector<std::string>& odd = kCellSets[static_cast<std::size_t>(version) % kCellSets.size()];
    const auto cell = [&] {
      const std::size_t pick = random() % 40;
      return pick < odd.size() ? odd[pick] : std::to_string(random() % 60);
    };
    std::string text;
    const int rows = kRangeRows - 20 + static_cast<int>(random() % 40);
    for (int r = 0; r < rows; ++r) {
      text += "e" + std::to_string(r);
      const std::size_t cells = random() % 16 == 0 ? random() % 2 : 2;  // some rows short
      for (std::size_t c = 0; c < cells; ++c) text += "," + cell();
      text += "\n";
    }
    sheet("s.csv", text);
    lib.filesChanged();
    test::TempDir freshDir;
    freshDir.write("s.csv", text);
    SheetLibrary freshLibrary(freshDir.path());
    const auto fresh = freshLibrary.create();
    fresh->Open("s!A1-C" + std::to_string(kRangeRows), 0, 5000);
    static constexpr int kOrders[][2] = {{1, 1}, {-1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, -1}};
    for (int order : kOrders[version % 6]) {
      ASSERT_TRUE(identicalTables(get(*o, 0, order), get(*fresh, 0, order)))
          << "version " << version << ", order " << order << ": " << render(get(*o, 0, order)) << " against "
          << render(get(*fresh, 0, order));
    }
  }
}

TEST_F(OrderingTest, OrderOutsideTheColumnsFails) {
  auto o = open("s!A1-C6");
  for (int order : {3, -2}) {
    const Fault f = faultOf([&] { get(*o, 0, order); });
    EXPECT_EQ(f.number(), err::kInvalidCall);
    EXPECT_EQ(f.description(), "Order column " + std::to_string(order) + " outside the range");
  }
}

// --- refused and malformed items ------------------------------------------------------------------

struct ItemCase {
  const char* name;
  const char* item;
  std::int32_t number;
  const char* description;
};

const ItemCase kItemCases[] = {
    {"EmptySource", "!B1", err::kBadFileName, "Source name refused: "},
    {"ParentFolder", "..!B1", err::kBadFileName, "Source name refused: .."},
    {"ParentInName", "a..b!B1", err::kBadFileName, "Source name refused: a..b"},
    {"Slash", "Data/x!B1", err::kBadFileName, "Source name refused: Data/x"},
    {"AbsolutePath", "/etc/passwd!B1", err::kBadFileName, "Source name refused: /etc/passwd"},
    {"Backslash", "..\\x!B1", err::kBadFileName, "Source name refused: ..\\x"},
    {"DriveLetter", "C:x!B1", err::kBadFileName, "Source name refused: C:x"},
    {"ControlCharacter", "x\ty!B1", err::kBadFileName, "Source name refused: x?y"},
    {"NoRanges", "x", err::kInvalidCall, "Malformed data item: x"},
    {"EmptyRangeList", "x!", err::kInvalidCall, "Malformed data item: x!"},
    {"NoRow", "x!B", err::kInvalidCall, "Malformed range: B"},
    {"NoColumn", "x!15", err::kInvalidCall, "Malformed range: 15"},
    {"RowZero", "x!B0", err::kInvalidCall, "Malformed range: B0"},
    {"OpenEnd", "x!B1-", err::kInvalidCall, "Malformed range: B1-"},
    {"EmptyRange", "x!B1,,C1", err::kInvalidCall, "Malformed range: "},
    {"TrailingJunk", "x!B1x", err::kInvalidCall, "Malformed range: B1x"},
    {"TwoDashes", "x!B1-C2-D3", err::kInvalidCall, "Malformed range: B1-C2-D3"},
    {"ColumnTooFar", "x!XFE1", err::kInvalidCall, "Malformed range: XFE1"},
    {"FourLetters", "x!AAAA1", err::kInvalidCall, "Malformed range: AAAA1"},
    {"TooManyCells", "x!A1-Z100000", err::kInvalidCall, "Range too large: A1-Z100000"},
    {"MissingSheet", "nosuch!B1", err::kFileNotFound, "Sheet not found: nosuch.csv"},
};

class RefusedItems : public SheetLibraryTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(RefusedItems, OpenFailsAndTheObjectStaysUsable) {
  sheet("x.csv", "1,2\n");
  int events = 0;
  auto o = lib.create();
  o->OnNewData = [&] { ++events; };
  const Fault f = faultOf([&] { o->Open(GetParam().item, 0, 5000); });
  EXPECT_EQ(f.number(), GetParam().number);
  EXPECT_EQ(f.description(), GetParam().description);
  EXPECT_EQ(faultOf([&] { get(*o, 0); }).description(), "The data object is not connected");
  lib.dispatchPending();
  EXPECT_EQ(events, 0);

  o->Open("x!A1-B1", 0, 5000);
  EXPECT_EQ(render(get(*o, 0)), "1,2");
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedItems, ::testing::ValuesIn(kItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetLibraryTest, FileNameMatchedWithoutRegardToCase) {
  sheet("QMV_M1_1d.CSV", "42\n");
  auto o = open("qmv_m1_1D!A1");
  EXPECT_EQ(render(get(*o, 0)), "42");
}

TEST_F(SheetLibraryTest, SheetThatCannotBeReadFails) {
  fs::create_directories(dir.path() / "folder.csv");
  const Fault f = faultOf([&] { open("folder!A1"); });
  EXPECT_EQ(f.number(), err::kFileAccess);
  EXPECT_EQ(f.description(), "Sheet cannot be read: folder.csv (not a file)");
}

// --- change events --------------------------------------------------------------------------------

TEST_F(SheetLibraryTest, OpenGivesOneEventOnDispatch) {
  sheet("s.csv", "1\n");
  int events = 0;
  auto o = open("s!A1", &events);
  EXPECT_EQ(events, 0);  // never inside Open: only on the host's dispatch
  EXPECT_EQ(wakeUps, 1);
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
  lib.dispatchPending();
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
  EXPECT_EQ(wakeUps, 1);
}

TEST_F(SheetLibraryTest, RewrittenSheetGivesAnotherEvent) {
  sheet("s.csv", "1\n");
  int events = 0, other = 0;
  auto o = open("s!A1", &events);
  auto second = open("S!A1", &other);  // the same sheet through another spelling
  lib.dispatchPending();
  sheet("s.csv", "22\n");
  lib.filesChanged();
  EXPECT_EQ(wakeUps, 3);
  lib.dispatchPending();
  EXPECT_EQ(events, 2);
  EXPECT_EQ(other, 2);
  EXPECT_EQ(render(get(*o, 0)), "22");
}

TEST_F(SheetLibraryTest, ChangesBeforeDispatchGiveOneEvent) {
  sheet("s.csv", "1\n");
  int events = 0;
  auto o = open("s!A1", &events);
  sheet("s.csv", "22\n");
  lib.filesChanged();
  sheet("s.csv", "333\n");
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
  EXPECT_EQ(render(get(*o, 0)), "333");
}

TEST_F(SheetLibraryTest, RewriteWithTheSameContentGivesNoEvent) {
  const fs::path file = dir.write("s.csv", "1\n");
  int events = 0;
  auto o = open("s!A1", &events);
  lib.dispatchPending();
  sheet("s.csv", "1\n");
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
}

TEST_F(SheetLibraryTest, UnchangedSignatureServesTheCachedSheet) {
  const fs::path file = dir.write("s.csv", "1\n");
  auto o = open("s!A1");
  const auto time = fs::last_write_time(file);
  sheet("s.csv", "22\n");  // the old time put back: a request looks at the time alone
  fs::last_write_time(file, time);
  EXPECT_EQ(render(get(*o, 0)), "1");
  fs::last_write_time(file, time + std::chrono::seconds(5));
  EXPECT_EQ(render(get(*o, 0)), "22");
}

// The requests of one update deliver from the sheet as their first one saw it; the next update
// looks again.
TEST_F(SheetLibraryTest, RequestsBetweenBeginAndEndShareOneLook) {
  const fs::path file = dir.write("s.csv", "1,x\n");
  auto o = open("s!A1,B1");
  const auto time = fs::last_write_time(file);
  o->BeginRequests();
  EXPECT_EQ(render(get(*o, 0)), "1");
  sheet("s.csv", "22,y\n");
  fs::last_write_time(file, time + std::chrono::seconds(5));
  EXPECT_EQ(render(get(*o, 1)), "x");
  o->EndRequests();
  EXPECT_EQ(render(get(*o, 1)), "y");
  EXPECT_EQ(render(get(*o, 0)), "22");
  o->BeginRequests();
  sheet("s.csv", "333,z\n");
  fs::last_write_time(file, time + std::chrono::seconds(10));
  EXPECT_EQ(render(get(*o, 1)), "z");  // this update's look came after the rewrite
  o->EndRequests();
  o->EndRequests();  // an end without a beginning changes nothing
  sheet("s.csv", "4,w\n");
  fs::last_write_time(file, time + std::chrono::seconds(15));
  EXPECT_EQ(render(get(*o, 0)), "4");
}

// A data-collection system may rewrite a sheet within one tick of the file time; the host's report
// of the change then finds it, by the content or by the size.
TEST_F(SheetLibraryTest, AReportedRewriteThatKeepsTheTimeIsFound) {
  const fs::path file = dir.write("s.csv", "1\n");
  int events = 0;
  auto o = open("s!A1", &events);
  lib.dispatchPending();
  const auto time = fs::last_write_time(file);
  lib.filesChanged();  // the same content: nothing to announce
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
  sheet("s.csv", "2\n");
  fs::last_write_time(file, time);
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 2);
  EXPECT_EQ(render(get(*o, 0)), "2");

  // Long after the last read, a rewrite that keeps the time is told by the size.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  fs::last_write_time(file, old);
  lib.filesChanged();  // another time, the same content: nothing to announce
  sheet("s.csv", "333\n");
  fs::last_write_time(file, old);
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 3);
  EXPECT_EQ(render(get(*o, 0)), "333");
}

// A request looks at the file's time alone; a change it finds is announced all the same.
TEST_F(SheetLibraryTest, ChangeSeenByGetDataIsStillAnnounced) {
  const fs::path file = dir.write("s.csv", "1\n");
  int events = 0;
  auto o = open("s!A1", &events);
  lib.dispatchPending();
  const auto time = fs::last_write_time(file);
  sheet("s.csv", "22\n");
  fs::last_write_time(file, time + std::chrono::seconds(5));
  EXPECT_EQ(render(get(*o, 0)), "22");
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 2);
}

TEST_F(SheetLibraryTest, SheetRemovedAndBackGivesEventsAndFailsMeanwhile) {
  const fs::path file = dir.write("s.csv", "1\n");
  int events = 0;
  auto o = open("s!A1", &events);
  lib.dispatchPending();
  fs::remove(file);
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 2);
  const Fault f = faultOf([&] { get(*o, 0); });
  EXPECT_EQ(f.number(), err::kFileNotFound);
  EXPECT_EQ(f.description(), "Sheet not found: s.csv");
  sheet("s.csv", "5\n");
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 3);
  EXPECT_EQ(render(get(*o, 0)), "5");
}

// --- no events after Close or destruction ---------------------------------------------------------

TEST_F(SheetLibraryTest, NoEventAfterClose) {
  sheet("s.csv", "1\n");
  int events = 0;
  auto o = open("s!A1", &events);
  o->Close();
  lib.dispatchPending();
  sheet("s.csv", "22\n");
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(faultOf([&] { get(*o, 0); }).description(), "The data object is not connected");
  o->Close();  // a second Close is harmless
}

TEST_F(SheetLibraryTest, ReopenDropsTheEventOfTheOldConnection) {
  sheet("a.csv", "1\n");
  sheet("b.csv", "2\n");
  int events = 0;
  auto o = open("a!A1", &events);
  o->Open("b!A1", 0, 5000);
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
  sheet("a.csv", "11\n");
  lib.filesChanged();
  lib.dispatchPending();
  EXPECT_EQ(events, 1);
}

TEST_F(SheetLibraryTest, NoEventAfterTheObjectIsDestroyed) {
  sheet("s.csv", "1\n");
  int events = 0, survivor = 0;
  auto o = open("s!A1", &events);
  auto other = open("s!A1", &survivor);
  o.reset();
  lib.dispatchPending();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(survivor, 1);
}

TEST_F(SheetLibraryTest, HandlerDestroyingAnotherObjectSkipsItsEvent) {
  sheet("s.csv", "1\n");
  int second = 0;
  std::unique_ptr<DataObject> victim;
  auto first = lib.create();
  first->OnNewData = [&] { victim.reset(); };
  first->Open("s!A1", 0, 5000);
  victim = open("s!A1", &second);
  lib.dispatchPending();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(victim, nullptr);
}

TEST_F(SheetLibraryTest, HandlerThatThrowsKeepsTheRestQueued) {
  sheet("s.csv", "1\n");
  int second = 0;
  auto first = lib.create();
  first->OnNewData = [] { throw Fault(err::kInvalidCall, "handler"); };
  first->Open("s!A1", 0, 5000);
  auto o = open("s!A1", &second);
  EXPECT_THROW(lib.dispatchPending(), Fault);
  EXPECT_EQ(second, 0);
  lib.dispatchPending();
  EXPECT_EQ(second, 1);
}

TEST(SheetLibraryLifetime, ObjectsOutliveTheLibrary) {
  test::TempDir dir;
  dir.write("s.csv", "1\n");
  int events = 0;
  std::unique_ptr<DataObject> o;
  {
    SheetLibrary lib(dir.path());
    o = lib.create();
    o->OnNewData = [&] { ++events; };
    o->Open("s!A1", 0, 5000);
  }
  const Fault f = faultOf([&] {
    Table t;
    o->GetData(0, t, -1, 1, 0);
  });
  EXPECT_EQ(f.description(), "The data-collection library is closed");
  EXPECT_EQ(faultOf([&] { o->Open("s!A1", 0, 5000); }).description(),
            "The data-collection library is closed");
  o->Close();
  o.reset();
  EXPECT_EQ(events, 0);
}

TEST(SheetLibraryLifetime, HandlerDestroyingTheLibraryEndsTheDispatch) {
  test::TempDir dir;
  dir.write("s.csv", "1\n");
  auto lib = std::make_unique<SheetLibrary>(dir.path());
  int events = 0;
  auto a = lib->create();
  auto b = lib->create();
  a->OnNewData = [&] {
    ++events;
    lib.reset();
  };
  b->OnNewData = [&] { ++events; };
  a->Open("s!A1", 0, 5000);
  b->Open("s!A1", 0, 5000);
  lib->dispatchPending();
  EXPECT_EQ(events, 1);
}

// --- the sample plant -----------------------------------------------------------------------------

TEST(SampleSheets, RunningShiftHoldsTheFirstFaultAndTheShiftData) {
  const char* source = std::getenv("QMV_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "QMV_SOURCE_DIR not set";
  SheetLibrary lib(fs::path(source) / "sample" / "Data");
  auto data = lib.create();
  data->Open("QMV_M1_1d!B41-D296,B15,F38", 0, 5000);
  Table t;
  data->GetData(0, t, 2, 1, 0);
  ASSERT_EQ(bounds(t), "0..2,0..255");
  EXPECT_GT(t.at(2, 0).number(), 0);
  bool seen17 = false, seen250 = false;
  for (int j = 0; j <= 255; ++j) {
    EXPECT_TRUE(t.at(0, j).isNumeric());
    if (j > 0) {
      EXPECT_GE(t.at(2, j - 1).number(), t.at(2, j).number());
    }
    const double number = t.at(0, j).number(), count = t.at(2, j).number(), duration = t.at(1, j).number();
    if (number == 17) seen17 = count > 0 && duration > 0;
    if (number == 250) seen250 = count > 0 && duration > 0;
  }
  EXPECT_TRUE(seen17);
  EXPECT_TRUE(seen250);
  data->GetData(1, t, -1, 1, 0);
  EXPECT_GT(t.at(0, 0).number(), 0);
  data->GetData(2, t, -1, 1, 0);
  EXPECT_GT(t.at(0, 0).number(), 0);

  for (const char* item : {"QMV_M1_1d!B7,B8-C8", "QMV_M1_7d!B7,B8-C8", "QMV_M1_F(dM1_221226_01)!B7,B8-C8",
                           "QMV_M1_F(dM1_221225_03)!B7,B8-C8"}) {
    SCOPED_TRACE(item);
    auto shift = lib.create();
    shift->Open(item, 0, 5000);
    shift->GetData(0, t, -1, 1, 0);
    EXPECT_EQ(t.at(0, 0).type(), VType::Date);
    shift->GetData(1, t, -1, 1, 0);
    EXPECT_EQ(bounds(t), "0..1,0..0");
    EXPECT_EQ(t.at(1, 0).type(), VType::Date);
  }
}

}  // namespace
}  // namespace qmv::datalib

namespace qmv::datalib {
namespace {

// --- sheets that are too large, broken or elsewhere -----------------------------------------------

std::string rows(int from, int to) {
  std::string s;
  for (int r = from; r <= to; ++r) s += std::to_string(r) + ",x\n";
  return s;
}

Fault failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Fault& fault) {
    return fault;
  }
  return Fault(0, "no failure");
}

// A sheet is read as far as the last row asked for: what lies beyond (here bytes no sheet holds)
// is neither read nor refused, until a connection asks for those rows.
TEST_F(SheetLibraryTest, OnlyTheRowsAskedForAreRead) {
  sheet("big.csv", rows(1, 50) + std::string("\0\0\0", 3) + rows(52, 100000));
  auto first = open("big!A1-B50");
  EXPECT_EQ(toText(get(*first, 0).at(0, 49)), "50");
  const Fault f = failureOf([&] { open("big!A1-B60"); });
  EXPECT_NE(f.description().find("Sheet holds invalid data: big.csv (a NUL byte at offset"),
            std::string::npos)
      << f.description();
}

TEST_F(SheetLibraryTest, ASheetAskedForFurtherIsReadFurther) {
  sheet("s.csv", rows(1, 20));
  auto shortRange = open("s!A1-A3");
  auto longRange = open("s!A1-A20");
  EXPECT_EQ(toText(get(*longRange, 0).at(0, 19)), "20");
  EXPECT_EQ(toText(get(*shortRange, 0).at(0, 2)), "3");
}

struct BrokenCase {
  const char* name;
  std::string text;
  const char* reason;
};

class BrokenSheets : public SheetLibraryTest, public ::testing::WithParamInterface<BrokenCase> {};

// Bytes no data-collection system writes are refused as invalid data rather than shown: a NUL
// made "\0" + "59" read as fault 59, and a sheet cut off inside a quoted cell ran on to its end.
TEST_P(BrokenSheets, AreRefusedAsInvalidData) {
  sheet("s.csv", GetParam().text);
  const Fault f = failureOf([&] { open("s!A1-B3"); });
  EXPECT_EQ(f.number(), err::kFileAccess);
  EXPECT_NE(f.description().find(GetParam().reason), std::string::npos) << f.description();
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSheets,
                         ::testing::Values(BrokenCase{"NulInACell", std::string("1,a\n\0", 5) + "59,b\n3,c\n",
                                                      "a NUL byte at offset 4"},
                                           BrokenCase{"CutOffInsideQuotes", "1,a\n2,\"half\n",
                                                      "ends inside a quoted cell"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetLibraryTest, QuotesInsideAnUnquotedCellAndQuotedLineBreaksAreNoBreakage) {
  sheet("s.csv", "1,a\"b\n2,\"line\nbreak\"\n3,\"say \"\"hi\"\"\"\n");
  auto o = open("s!A1-B3");
  const Table t = get(*o, 0);
  EXPECT_EQ(toText(t.at(1, 0)), "a\"b");
  EXPECT_EQ(toText(t.at(1, 1)), "line\nbreak");
  EXPECT_EQ(toText(t.at(1, 2)), "say \"hi\"");
}

TEST_F(SheetLibraryTest, MoreThanTheCapBeforeTheLastRowIsRefused) {
  std::string line(99, 'x');
  line += '\n';
  std::string text;
  for (std::size_t k = 0; k < kMaxSheetRead / line.size() + 10; ++k) text += line;
  sheet("huge.csv", text);
  const Fault f = failureOf([&] { open("huge!A1-A2"); });  // two rows near the start: fine
  EXPECT_EQ(f.number(), 0) << f.description();
  const Fault far = failureOf([&] { open("huge!A999999-A1000000"); });
  EXPECT_NE(far.description().find("Sheet too large: huge.csv (more than 64 MB"), std::string::npos)
      << far.description();
}

// A sheet refused for its size is not read again while its time and size stay: here a rewrite that
// keeps both would read fine, and is seen only once its time moves.
TEST_F(SheetLibraryTest, ASheetRefusedAsTooLargeIsReadAgainOnlyWhenItChanges) {
  std::string line(99, 'x');
  line += '\n';
  std::string text;
  for (std::size_t k = 0; k < kMaxSheetRead / line.size() + 10; ++k) text += line;
  sheet("huge.csv", text);
  auto nearStart = open("huge!A1-A2");
  const Fault far = failureOf([&] { open("huge!A999999-A1000000"); });
  ASSERT_NE(far.description().find("Sheet too large"), std::string::npos) << far.description();

  const std::filesystem::path file = dir.path() / "huge.csv";
  const auto time = std::filesystem::last_write_time(file);
  std::string rewritten;
  for (int r = 1; r <= 1000000; ++r) rewritten += "1\n";
  rewritten += std::string(text.size() - rewritten.size() - 1, 'y') + "\n";
  ASSERT_EQ(rewritten.size(), text.size());
  sheet("huge.csv", rewritten);
  std::filesystem::last_write_time(file, time);
  EXPECT_NE(failureOf([&] { get(*nearStart, 0); }).description().find("Sheet too large"), std::string::npos);
  lib.filesChanged();
  EXPECT_NE(failureOf([&] { get(*nearStart, 0); }).description().find("Sheet too large"), std::string::npos);

  std::filesystem::last_write_time(file, time + std::chrono::seconds(5));
  EXPECT_EQ(toText(get(*nearStart, 0).at(0, 1)), "1");
}

TEST_F(SheetLibraryTest, ASheetThatIsALinkOutOfTheDataFolderIsRefused) {
  test::TempDir outside;
  const auto secret = outside.write("secret.csv", "1,2\n");
  std::filesystem::create_symlink(secret, dir.path() / "S.csv");
  const Fault f = failureOf([&] { open("S!A1-B1"); });
  EXPECT_EQ(f.number(), err::kBadFileName);
  EXPECT_NE(f.description().find("leads outside the data folder"), std::string::npos) << f.description();
  sheet("real.csv", "7,8\n");
  std::filesystem::create_symlink(dir.path() / "real.csv", dir.path() / "Alias.csv");
  EXPECT_EQ(toText(get(*open("alias!A1-B1"), 0).at(0, 0)), "7");
}

TEST_F(SheetLibraryTest, ASheetReplacedByALinkOutAfterItWasConnectedIsNotRead) {
  test::TempDir outside;
  const auto secret = outside.write("secret.csv", "42,43\n");
  sheet("S.csv", "1,2\n");
  auto o = open("S!A1-B1");
  EXPECT_EQ(toText(get(*o, 0).at(0, 0)), "1");
  std::filesystem::remove(dir.path() / "S.csv");
  std::filesystem::create_symlink(secret, dir.path() / "S.csv");
  lib.filesChanged();
  const Fault f = failureOf([&] { get(*o, 0); });
  EXPECT_EQ(f.number(), err::kBadFileName) << f.description();
  EXPECT_NE(f.description().find("leads outside"), std::string::npos) << f.description();
}

// Confined to the project, a data folder that is itself a link out of it gives no sheet.
TEST(SheetLibraryConfined, ADataFolderLinkedOutOfTheProjectGivesNoSheet) {
  test::TempDir project, outside;
  outside.write("S.csv", "1,2\n");
  std::filesystem::create_symlink(outside.path(), project.path() / "Data");
  SheetLibrary lib(project.path() / "Data", project.path());
  auto o = lib.create();
  const Fault f = failureOf([&] { o->Open("S!A1-B1", 0, 5000); });
  EXPECT_NE(f.description().find("leads outside " + project.path().string()), std::string::npos)
      << f.description();
}

}  // namespace
}  // namespace qmv::datalib
