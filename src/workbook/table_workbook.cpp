/*
 * Turns tables of fault entries into the bytes of one .xlsx workbook, a sheet for each table, and
 * tells whether a file name asks for that format. libxlsxwriter writes to a file, so the workbook
 * is made in a temporary folder, read back and returned as a string. Formats and sheets belong to
 * the open workbook and must be complete before it is closed, since closing writes the file. A
 * library error while the sheets are filled becomes an exception, on which the workbook is closed
 * and the folder removed.
 */
#include "workbook/table_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "lifecycle/table_export.h"

namespace qmv {

namespace {

namespace fs = std::filesystem;

// A folder of our own for libxlsxwriter's file and its temporaries, removed with everything in it.
class PrivateFolder {
 public:
  PrivateFolder() {
    // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
    // real path.
    std::string pattern = (fs::temp_directory_path() / "qmv-workbook-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a temporary folder for the workbook");
    path_ = pattern;
  }
  ~PrivateFolder() {
    // With an error code a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy's destructor would remove the folder while the other still uses it.
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What a cell shows, in characters (UTF-8 sequences counted once), for the column's width.
std::size_t shownLength(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "für" is four bytes but
  // counts 3.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// from_chars reads only a decimal point, whatever the locale, so "12,5" becomes "12.5" first. Text
// that does not start with a number gives 0.
double numberOf(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Fields written as text even when they consist of digits.
bool isText(TableField field) { return field == TableField::Designation || field == TableField::Marked; }

struct Formats {
  lxw_format *textHeader, *numberHeader, *duration;
};

// The constructor does all the work, so a temporary is enough; the worksheet itself stays with the
// workbook.
class Sheet {
 public:
  Sheet(lxw_workbook* book, const TableRows& rows, const std::string& name, const std::string& language,
        const Formats& formats)
      : columns_(tableColumns(rows, language, false)), duration_(formats.duration) {
    sheet_ = workbook_add_worksheet(book, name.c_str());
    if (!sheet_) throw std::runtime_error("the workbook refuses the sheet name " + name);
    widths_.assign(columns_.size(), 0);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      // A caption over figures stands where they do, on the right.
      lxw_format* header = isText(columns_[c].field) ? formats.textHeader : formats.numberHeader;
      check(worksheet_write_string(sheet_, 0, col(c), columns_[c].caption.c_str(), header));
      widths_[c] = shownLength(columns_[c].caption) + 1;  // bold
    }
    // Row 0 holds the captions, so entry r goes to row r + 1.
    for (std::size_t r = 0; r < rows.entries.size(); ++r)
      for (std::size_t c = 0; c < columns_.size(); ++c)
        cell(static_cast<lxw_row_t>(r + 1), c, rows.entries[r]);
    worksheet_freeze_panes(sheet_, 1, 0);
    // Printed, every column on one page across, the header on each page.
    worksheet_set_landscape(sheet_);
    // One page wide; 0 lets the height take as many pages as it needs.
    worksheet_fit_to_pages(sheet_, 1, 0);
    check(worksheet_repeat_rows(sheet_, 0, 0));
    // Set last, as the widths grow while the cells are written. A text of 120 characters is capped
    // at 80 and gets a column of 82.
    for (std::size_t c = 0; c < columns_.size(); ++c)
      check(worksheet_set_column(sheet_, col(c), col(c),
                                 static_cast<double>(std::min<std::size_t>(widths_[c], 80) + 2), nullptr));
  }

 private:
  static lxw_col_t col(std::size_t c) { return static_cast<lxw_col_t>(c); }

  static void check(lxw_error error) {
    if (error != LXW_NO_ERROR) throw std::runtime_error(std::string("the workbook: ") + lxw_strerror(error));
  }

  void cell(lxw_row_t row, std::size_t c, const EntryFigures& f) {
    const TableField field = columns_[c].field;
    if (field == TableField::Duration) {
      const long long seconds = durationSeconds(f);
      // A spreadsheet counts time in days: 5400 s is 0.0625 and shows as 1:30:00.
      check(worksheet_write_number(sheet_, row, col(c), static_cast<double>(seconds) / 86400.0, duration_));
      // The digits of the hours plus six for ":mm:ss": 360000 s is 100 hours, so 9.
      widths_[c] = std::max(widths_[c], std::to_string(seconds / 3600).size() + 6);
      return;
    }
    const std::string text = fieldText(field, f);
    widths_[c] = std::max(widths_[c], shownLength(text));
    if (text.empty()) return;
    // Figures go in as numbers, so that the spreadsheet can sort and add them.
    if (!isText(field) && isPlainNumber(text))
      check(worksheet_write_number(sheet_, row, col(c), numberOf(text), nullptr));
    else
      check(worksheet_write_string(sheet_, row, col(c), text.c_str(), nullptr));
  }

  std::vector<TableColumn> columns_;
  lxw_format* duration_;
  lxw_worksheet* sheet_ = nullptr;
  std::vector<std::size_t> widths_;
};

}  // namespace

std::string tableWorkbook(const std::vector<TableRows>& tables, const std::string& language) {
  const PrivateFolder folder;
  const fs::path file = folder.path() / "table.xlsx";
  // The options hold a bare pointer, so the string behind it is kept in a variable of its own.
  std::string tmpdir = folder.path().string();
  lxw_workbook_options options{};
  options.tmpdir = tmpdir.data();
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  if (!book) throw std::runtime_error("cannot start a workbook");
  try {
    const Formats formats{workbook_add_format(book), workbook_add_format(book), workbook_add_format(book)};
    format_set_bold(formats.textHeader);
    format_set_bold(formats.numberHeader);
    format_set_align(formats.numberHeader, LXW_ALIGN_RIGHT);
    format_set_num_format(formats.duration, "[h]:mm:ss");
    std::vector<std::string> names;
    for (const TableRows& rows : tables) {
      // The same mode twice (two shifts, say) keeps both.
      std::string name = modeName(rows.modus, language);
      // A workbook refuses a repeated sheet name; the second and third of a mode get " 2" and "
      // 3".
      for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n)
        name = modeName(rows.modus, language) + " " + std::to_string(n);
      names.push_back(name);
      Sheet(book, rows, name, language, formats);
    }
  } catch (...) {
    // Closing also frees the workbook; its own error is dropped in favour of the first one.
    workbook_close(book);
    throw;
  }
  // Outside the try block, so that a failing close is not followed by a second one on a freed
  // workbook.
  if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR)
    throw std::runtime_error(std::string("the workbook: ") + lxw_strerror(error));
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) throw std::runtime_error("the workbook could not be read back");
  return bytes.str();
}

bool isWorkbookName(const std::string& file) {
  std::string extension = fs::path(file).extension().string();
  // Case does not matter: "Report.XLSX" passes. tolower needs the unsigned value, as a negative
  // char is undefined for it.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return extension == ".xlsx";
}

}  // namespace qmv
