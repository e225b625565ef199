/*
 * Turns the rows of a fault table into CSV text with German or English captions. One column list,
 * chosen from what the rows hold, drives both the header and the fields of each entry, so the two
 * cannot drift apart. Each field goes through the same quoting on its way into a line. Durations
 * are rounded to whole seconds first, and the seconds and days columns are both derived from that
 * figure.
 */
#include "lifecycle/table_export.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace qmv {

namespace {

// Both caption sets are filled by position, so the order of these members must match theirs.
struct Captions {
  const char *number, *designation, *duration, *seconds, *count, *counter, *mtbf, *mpbf, *marked, *days;
};
constexpr Captions kGerman{"Nummer", "Bezeichnung", "Zeit", "Zeit [s]", "Anzahl",
                           "Zähler", "MTBF [min]",  "MPBF", "Markiert", "Zeit [d]"};
constexpr Captions kEnglish{"Number",  "Designation", "Duration", "Duration [s]", "Count",
                            "Counter", "MTBF [min]",  "MPBF",     "Marked",       "Duration [d]"};

// Any language other than exactly "de" gets the English captions.
const Captions& captions(const std::string& language) { return language == "de" ? kGerman : kEnglish; }

void appendLine(std::string& out, const std::vector<std::string>& line) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (k) out += ',';
    out += csvField(line[k]);
  }
  out += "\r\n";
}

// Days with a point whatever the process locale, to a hundred-thousandth of a second.
std::string days(long long seconds) {
  // 48 characters hold even the largest 64-bit count of seconds, as days with ten decimals.
  std::array<char, 48> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                 static_cast<double>(seconds) / 86400.0, std::chars_format::fixed, 10)
                       .ptr;
  std::string text(buffer.data(), end);
  // Trimming stops at the point, so zeros of the whole part survive: 43200 seconds give "0.5", and
  // 86400 give "1." here and "1" after the next step.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Puts an apostrophe before text that a spreadsheet would take for a formula: "=A1" becomes "'=A1"
// and "-5+A1" becomes "'-5+A1", while "-5" stays a number.
std::string neutralised(const std::string& text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) return text;
  // A negative number is a value to a spreadsheet, not a formula.
  if (text[0] == '-' && isPlainNumber(text)) return text;
  return "'" + text;
}

}  // namespace

std::vector<TableColumn> tableColumns(const TableRows& rows, const std::string& language, bool withDays) {
  const Captions& k = captions(language);
  // A table's second figure is either a duration or a counter, so at most one of the two kinds of
  // column appears.
  const bool duration = rows.hasSecond && rows.secondIsDuration;
  std::vector<TableColumn> out{{TableField::Number, k.number}, {TableField::Designation, k.designation}};
  if (duration) {
    out.push_back({TableField::Duration, k.duration});
    out.push_back({TableField::Seconds, k.seconds});
  }
  out.push_back({TableField::Count, k.count});
  if (rows.hasSecond && !rows.secondIsDuration) out.push_back({TableField::Counter, k.counter});
  if (rows.hasMtbf) {
    out.push_back({TableField::Mtbf, k.mtbf});
    out.push_back({TableField::Mpbf, k.mpbf});
  }
  out.push_back({TableField::Marked, k.marked});
  // Last, so that every column before it stays where readers of older exports find it.
  if (duration && withDays) out.push_back({TableField::Days, k.days});
  return out;
}

std::vector<std::string> tableCsvHeader(const TableRows& rows, const std::string& language) {
  std::vector<std::string> out;
  for (const TableColumn& column : tableColumns(rows, language, true)) out.push_back(column.caption);
  return out;
}

std::string durationClock(long long seconds) {
  char text[32];
  // Hours are not wrapped at 24 and may grow past two digits: 90061 seconds give "25:01:01".
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// The value is in days and its sign is dropped: -0.25 gives 21600 seconds.
long long durationSeconds(const EntryFigures& f) { return std::llround(std::fabs(f.secondValue) * 86400.0); }

// The row's "hh:mm:ss" while it is a time of day; a longer duration (a range of shifts) with all of
// its hours, which the row's text would cut to a time of day.
std::string durationText(const EntryFigures& f) {
  const long long s = durationSeconds(f);
  // 86399 seconds still use the row's own text; 86400 give "24:00:00".
  return s < 86400 ? f.second : durationClock(s);
}

std::string fieldText(TableField field, const EntryFigures& f) {
  switch (field) {
    case TableField::Number:
      return f.number;
    case TableField::Designation:
      return f.designation;
    case TableField::Duration:
      return durationText(f);
    case TableField::Counter:
      return f.second;
    case TableField::Seconds:
      return std::to_string(durationSeconds(f));
    case TableField::Count:
      return f.count;
    case TableField::Mtbf:
      // A missing figure leaves an empty field, so the columns after it keep their places.
      return f.mtbf.value_or("");
    case TableField::Mpbf:
      return f.mpbf.value_or("");
    case TableField::Marked:
      return f.marked ? "x" : "";
    case TableField::Days:
      return days(durationSeconds(f));
  }
  return "";
}

std::string tableCsv(const TableRows& rows, const std::string& language) {
  // Needs the same arguments as the header uses, or the captions would no longer stand above their
  // fields.
  const std::vector<TableColumn> columns = tableColumns(rows, language, true);
  // The UTF-8 byte order mark, by which spreadsheets recognise the encoding and show the umlaut in
  // "Zähler" correctly.
  std::string out = "\xEF\xBB\xBF";
  appendLine(out, tableCsvHeader(rows, language));
  std::vector<std::string> line;
  for (const EntryFigures& f : rows.entries) {
    line.clear();
    for (const TableColumn& column : columns) line.push_back(fieldText(column.field, f));
    appendLine(out, line);
  }
  return out;
}

// Accepts an optional minus, digits, and a point or comma only with digits on both sides: "-12,5"
// passes, while "", "-", ".5", "5.", "+5" and "1e3" do not.
bool isPlainNumber(const std::string& text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  const std::size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits) return false;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    const std::size_t fraction = ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == fraction) return false;
  }
  return i == text.size();
}

std::string csvField(const std::string& raw) {
  // Done before quoting, so that the apostrophe ends up inside the quotes and the check sees the
  // field's real first character.
  const std::string text = neutralised(raw);
  // A number with a decimal comma needs quotes as well: "12,5" would otherwise split into two
  // fields.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char ch : text) {
    // A quote inside the field is doubled, so that it does not end the field early.
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

std::string modeName(std::int16_t modus, const std::string& language) {
  static constexpr std::array<const char*, 3> kGermanModes{"Alarme", "Warnungen", "Ausschuss"};
  static constexpr std::array<const char*, 3> kEnglishModes{"Alarms", "Warnings", "Rejects"};
  // Checked before the lookup because the mode counts from 1 and the name tables hold three
  // entries; mode 0 or 4 gets the general word.
  if (modus < 1 || modus > 3) return language == "de" ? "Tabelle" : "Table";
  return (language == "de" ? kGermanModes : kEnglishModes)[static_cast<std::size_t>(modus - 1)];
}

}  // namespace qmv
