/*
 * Keeps a sheet as rows of differing length, addressed by column letters and a row from 1, and
 * turns it into CSV text. Setting a cell grows the grid, while reading one outside it gives an
 * empty text and leaves the grid as it is.
 */
#include "csv_writer.h"

#include <charconv>

namespace qmv::tools {

namespace {
// get() returns a reference, so a cell outside the grid needs a string that outlives the call.
const std::string kNothing;

bool needsQuotes(const std::string& s) {
  if (s.empty()) return false;
  return s.find_first_of(",\"\r\n") != std::string::npos || s.front() == ' ' || s.back() == ' ';
}
}  // namespace

int columnIndex(const std::string& letters) {
  int c = 0;
  // Letters count from 1 here: "AA" gives 1 * 26 + 1 = 27, less one is 26. Capital letters are
  // expected.
  for (char l : letters) c = c * 26 + (l - 'A' + 1);
  return c - 1;
}

std::string shortest(double x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

Grid::Grid(const datalib::SheetText& sheet) {
  rows_.resize(sheet.rowCount());
  for (std::size_t r = 0; r < sheet.rowCount(); ++r)
    for (std::size_t c = 0; c < sheet.cellCount(r); ++c) rows_[r].emplace_back(sheet.cell(r, c));
}

void Grid::set(const std::string& column, int row, std::string text) {
  const std::size_t r = static_cast<std::size_t>(row - 1), c = static_cast<std::size_t>(columnIndex(column));
  if (rows_.size() <= r) rows_.resize(r + 1);
  if (rows_[r].size() <= c) rows_[r].resize(c + 1);
  rows_[r][c] = std::move(text);
}

const std::string& Grid::get(const std::string& column, int row) const {
  const std::size_t r = static_cast<std::size_t>(row - 1), c = static_cast<std::size_t>(columnIndex(column));
  return r < rows_.size() && c < rows_[r].size() ? rows_[r][c] : kNothing;
}

double Grid::number(const std::string& column, int row) const {
  const Value v = datalib::cellValue(get(column, row));
  return v.isNumeric() ? v.number() : 0;
}

std::string Grid::csv() const {
  std::string out;
  for (const auto& row : rows_) {
    // An entirely empty row still gets its line break below, so later rows keep their numbers.
    std::size_t used = row.size();
    while (used > 0 && row[used - 1].empty()) --used;
    for (std::size_t c = 0; c < used; ++c) {
      if (c) out += ',';
      if (!needsQuotes(row[c])) {
        out += row[c];
        continue;
      }
      out += '"';
      for (char ch : row[c]) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
    }
    out += '\n';
  }
  return out;
}

}  // namespace qmv::tools
