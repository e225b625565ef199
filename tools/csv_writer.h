#pragma once
// A sheet held as rows of cell texts, and its CSV form as the sheet library reads it.

#include <string>
#include <vector>

#include "platform/datalib/sheet_library.h"

namespace qmv::tools {

class Grid {
 public:
  Grid() = default;
  explicit Grid(const datalib::SheetText& sheet);

  // Cell by column letters and row from 1 ("B", 41); the grid grows as needed.
  void set(const std::string& column, int row, std::string text);
  const std::string& get(const std::string& column, int row) const;
  double number(const std::string& column, int row) const;  // 0 for an empty or non-numeric cell

  // Rows in order, each up to its last non-empty cell; cells quoted where CSV needs it.
  std::string csv() const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// 0-based column index of column letters ("A" 0, "AA" 26).
int columnIndex(const std::string& letters);
// Shortest text that reads back as the same double.
std::string shortest(double x);

}  // namespace qmv::tools
