#pragma once
// The export of the whole table (tableRows) as CSV after RFC 4180: UTF-8 with a byte-order mark
// (so that a spreadsheet's default import reads it as UTF-8), a header row in the language asked
// for, fields with a comma, a quote or a line break quoted (quotes doubled), lines ended by CR LF.
//
// Columns, as the mode has them: number, designation, [duration hh:mm:ss, duration in seconds],
// count, [reject counter], [MTBF in minutes, MPBF in parts], marked ("x" for a pinned entry), and
// last [the duration in days, which a spreadsheet takes as a duration]. The workbook
// (workbook/table_workbook.h) has the same columns but the last, with typed cells.

#include <string>
#include <vector>

#include "data/table_rows.h"

namespace qmv {

// What a column holds: a writer that types its cells goes by it.
enum class TableField { Number, Designation, Duration, Seconds, Count, Counter, Mtbf, Mpbf, Marked, Days };

struct TableColumn {
  TableField field;
  std::string caption;
};

// The columns of the mode of `rows`, captions German for "de", English for any other language; the
// days column only `withDays`.
std::vector<TableColumn> tableColumns(const TableRows& rows, const std::string& language, bool withDays);
// The captions of the CSV's header row.
std::vector<std::string> tableCsvHeader(const TableRows& rows, const std::string& language);
// The text of one field of an entry as the CSV has it (before quoting).
std::string fieldText(TableField field, const EntryFigures& f);
// A duration in whole seconds, the whole days included (its hh:mm:ss shows the time of day only).
long long durationSeconds(const EntryFigures& f);
// Whole seconds as hh:mm:ss, the hours running past a day.
std::string durationClock(long long seconds);
// The byte-order mark, the header row and one line per entry.
std::string tableCsv(const TableRows& rows, const std::string& language);
// One field as CSV: quoted when it holds a comma, a quote, CR or LF. A field a spreadsheet would
// run as a formula (its first character "=", "+", "-", "@", TAB or CR) gets a leading "'", so it
// shows as text; a plain negative number stays as it is.
std::string csvField(const std::string& text);
// Digits with an optional fraction ("." or ","), after an optional minus.
bool isPlainNumber(const std::string& text);
// The name of mode 1..3 in the language (a workbook's sheet, a file's name).
std::string modeName(std::int16_t modus, const std::string& language);

}  // namespace qmv
