// The sheet library on any sheet and any data item: reading, splitting, converting, ordering and
// delivering a range never crash, what is delivered has the bounds of the range asked for, and a
// cell converted while the split passes it reads as the cell alone reads.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/datalib/sheet_library.h"
#include "platform/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qmv;
  const std::string_view bytes = fuzz::bytesOf(data, size);
  // The first line is the item's range list ("B41-D80,B15"); the rest is the sheet.
  const std::size_t cut = bytes.find('\n');
  const std::string ranges(bytes.substr(0, std::min<std::size_t>(cut, 64)));
  const std::string_view sheet = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
  fuzz::writeFile(fuzz::scratch() / "Data" / "S.csv", sheet);
  // Rows 1 to 40, columns B to D, converted on the way: into cells that hold texts, and written over
  // cells known to hold none.
  for (const bool holdsNoTexts : {false, true}) {
    constexpr std::size_t kRows = 40, kColumns = 3;
    std::vector<Value> values(kRows * kColumns, holdsNoTexts ? Value() : Value::text("old"));
    datalib::ValuesOnTheWay onTheWay{1, kRows, 1, kColumns, values.data()};
    onTheWay.holdsNoTexts = holdsNoTexts;
    datalib::SheetText text;
    try {
      datalib::readSheet(fuzz::scratch() / "Data" / "S.csv", SIZE_MAX, text, &onTheWay);
      bool texts = false;  // every cell is written, so none of the old texts stays
      for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c) {
          const Value alone = datalib::cellValue(text.cell(r + 1, c + 1));
          const Value& converted = values[r * kColumns + c];
          if (converted.type() != alone.type() ||
              std::bit_cast<std::uint64_t>(converted.number()) !=
                  std::bit_cast<std::uint64_t>(alone.number()) ||
              converted.str() != alone.str())
            fuzz::finding();
          texts = texts || converted.isText();
        }
      if (texts != text.convertedTexts()) fuzz::finding();
    } catch (const Fault&) {
      // a sheet that cannot be read
    }
  }
  datalib::SheetLibrary library(fuzz::scratch() / "Data");
  const auto object = library.create();
  try {
    object->Open("S!" + ranges, 0, 5000);
  } catch (const Fault&) {
    return 0;  // a malformed item or a sheet that cannot be read
  }
  for (std::int32_t kind = 0; kind < 4; ++kind) {
    for (std::int32_t order = -1; order < 3; ++order) {
      Table t;
      try {
        object->GetData(kind, t, order, 1, 0);
      } catch (const Fault&) {
        continue;
      }
      if (t.holdsNothing() || t.lbound(1) != 0 || t.lbound(2) != 0) fuzz::finding();
      // Every cell reads.
      for (int e = 0; e <= t.ubound(2); ++e)
        for (int f = 0; f <= t.ubound(1); ++f) t.at(f, e);
    }
  }
  return 0;
}
