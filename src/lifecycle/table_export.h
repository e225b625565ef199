#pragma once
// The export of the whole table (tableRows) as CSV after RFC 4180: UTF-8, a header row in the
// language asked for, fields with a comma, a quote or a line break quoted (quotes doubled), lines
// ended by CR LF.
//
// Columns, as the mode has them: number, designation, [duration hh:mm:ss, duration in seconds],
// count, [reject counter], [MTBF in minutes, MPBF in parts], marked ("x" for a pinned entry).

#include <string>
#include <vector>

#include "data/table_rows.h"

namespace qmv {

// The captions of the header row: German for "de", English for any other language.
std::vector<std::string> tableCsvHeader(const TableRows& rows, const std::string& language);
// The header row and one line per entry.
std::string tableCsv(const TableRows& rows, const std::string& language);
// One field as CSV: quoted when it holds a comma, a quote, CR or LF. A field a spreadsheet would
// run as a formula (its first character "=", "+", "-", "@", TAB or CR) gets a leading "'", so it
// shows as text; a plain negative number stays as it is.
std::string csvField(const std::string& text);

}  // namespace qmv
