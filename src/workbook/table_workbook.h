#pragma once
// The export of whole tables (tableRows) as an Excel workbook, through libxlsxwriter: one sheet per
// table, named by its mode, with the CSV's columns (but the duration in days, which the duration's
// own cell holds): numbers as numbers, durations as durations shown [h]:mm:ss, texts as texts (a
// text cell is never run as a formula), the header row bold and frozen, the columns as wide as
// their widest cell.
//
// Beside the control's layers (like the option parser): the control itself stays standard library.

#include <string>
#include <vector>

#include "data/table_rows.h"

namespace qmv {

// The workbook's bytes, the captions and the sheets' names in `language` (German for "de", else
// English). Throws std::runtime_error when libxlsxwriter cannot make it.
std::string tableWorkbook(const std::vector<TableRows>& tables, const std::string& language);

// Whether `file` names a workbook (".xlsx", in any case).
bool isWorkbookName(const std::string& file);

}  // namespace qmv
