#pragma once
// The data-collection library over CSV sheets: a source name designates the sheet
// "<data folder>/<source>.csv" (matched without regard to case); a data item is
// source + "!" + ranges ("B15", "B41-D296"). The library has no threads or timers: the host calls
// filesChanged() when files may have changed (its file watcher) and dispatchPending() on its own
// thread to raise the queued OnNewData events; wakeUp tells the host that events are queued.
//
// Sheet format: one line per row (row 1 first), cells separated by ",", a cell in double quotes
// may hold commas, line breaks and doubled quotes. A cell reads as a number ("12", "-3.5", "1e3"),
// a date "YYYY-MM-DD", a time "hh:mm:ss" (a fraction of a day), both "YYYY-MM-DD hh:mm:ss", or
// text; an empty cell is an empty element.
//
// Behaviour of the data objects:
// - Open of a sheet that does not exist (or cannot be read) fails; the object stays usable for a
//   later Open. A successful Open queues one OnNewData; so does every later change of the sheet
//   (changes before the next dispatch give one event). A sheet that disappears gives an event too,
//   and GetData fails until it is back.
// - Source names that could reach outside the data folder are refused: empty, "/", "\", "..",
//   ":" (drive letters) and control characters.
// - Ranges are at most columns A..XFD, rows 1..1048576 and 1000000 cells. GetData's order is -1
//   (file order) or a column offset within the range: numbers (dates too) largest first, stably,
//   rows whose cell is empty or text behind them in file order.
// - The constant arguments of Open (0, 5000) and GetData (1, 0) carry no meaning here: updates
//   follow the sheet file, not a polling interval.
// - Close, destruction of the object or of the library drop every event still queued for it.
// - Sheets are cached per file and parsed again only when their time, size or content changed. A
//   request looks at the file's time alone; filesChanged() also at its size, and at the content of
//   a sheet written within two seconds (a file-time tick) of its last read, since such a rewrite
//   may keep both. A sheet refused as too large is not read again while its time and size stay.
// - What the library keeps, since every update asks for the same ranges again: per sheet, the
//   memory of its last two reads; per sheet version, each range's cells converted once, in file
//   order (the largest range asked for while the new version is split), and each row order asked
//   for. A request hands the caller a table that shares those cells and that order (4-byte row
//   numbers); the table is still a plain value, copying what it changes before it writes a cell or
//   moves an entry. Its origin (Table::origin) names that range version and order, so that a caller
//   can tell the same table delivered again. A range keeps the cells and orders of the version
//   before for the next one, which takes them once no table shares them, so that a large range
//   converted anew is written over in place and faults in no fresh pages; cells among which no text
//   stands are written over without a test for one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/confined_open.h"
#include "platform/datalib/cell_value.h"
#include "platform/datalib/data_object.h"
#include "platform/fault.h"
#include "platform/value.h"

namespace qmv::datalib {

// Cells that a split converts to values on the way, while their bytes are at hand: rows firstRow ..
// firstRow + rows - 1 and columns firstColumn .. firstColumn + columns - 1 (from 0), row by row
// into `out`, those the sheet lacks as empty elements. With `holdsNoTexts`, no cell of `out` holds
// a text, and each is written over without letting go of what it held (SheetText::convertedTexts
// tells whether it holds texts afterwards).
struct ValuesOnTheWay {
  std::size_t firstRow, rows, firstColumn, columns;
  Value* out;
  bool holdsNoTexts = false;
};

// What one look at a sheet file saw: whether something of that name is there (links followed),
// whether it is a file, and its time and size.
struct SheetLook {
  bool present = false, regular = false;
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
};

// A sheet file read and split into cells. Cells refer into the file's bytes (or, for quoted cells
// with doubled quotes, into a side buffer), so splitting allocates per sheet, not per cell.
class SheetText {
 public:
  SheetText() = default;  // no rows
  // Splits `bytes` (a leading UTF-8 byte-order mark is skipped) up to and with row `rows`.
  explicit SheetText(std::string bytes, std::size_t rows = SIZE_MAX);

  std::size_t rowCount() const { return rowStart_.size() - 1; }
  std::size_t cellCount(std::size_t row) const {
    return row < rowCount() ? rowStart_[row + 1] - rowStart_[row] : 0;
  }
  // Cell (row, column), both from 0; "" beyond a short line or beyond the last line.
  std::string_view cell(std::size_t row, std::size_t column) const {
    if (column >= cellCount(row)) return {};
    return text(cells_[rowStart_[row] + column]);
  }
  // The cells of a row, `count` of them from `column` on, the missing ones as "".
  void rowCells(std::size_t row, std::size_t column, std::size_t count, std::string_view* out) const {
    const std::size_t have = cellCount(row), from = row < rowCount() ? rowStart_[row] : 0;
    for (std::size_t c = 0; c < count; ++c)
      out[c] = column + c < have ? text(cells_[from + column + c]) : std::string_view();
  }
  // The bytes split, up to the end of the last row: for telling a rewrite with the same content
  // from a change.
  std::string_view content() const { return {bytes_.data(), contentEnd_}; }
  // Whether the last cell is a quoted one that never closes: a file cut off while it was written.
  bool cutOff() const { return cutOff_; }
  // Whether the last split converted a cell into a text (see ValuesOnTheWay).
  bool convertedTexts() const { return wroteTexts_; }
  // The size of the file when it was opened (0 for a sheet not read from a file).
  std::uintmax_t fileSize() const { return fileSize_; }

 private:
  friend void readSheet(const std::filesystem::path& file, std::size_t rows, SheetText& into,
                        const ValuesOnTheWay* values, ConfinedRoots* confinedTo, const SheetLook* looked);
  static constexpr std::uint32_t kUnquotedBit = 0x80000000u;
  struct Span {
    std::uint32_t offset, length;  // kUnquotedBit in length marks a cell in unquoted_
  };
  std::string_view text(const Span& s) const {
    const char* base = s.length & kUnquotedBit ? unquoted_.data() : bytes_.data();
    return {base + s.offset, s.length & ~kUnquotedBit};
  }
  // Splits bytes_ anew up to and with row `rows`, into the memory the sheet holds, converting the
  // `values` asked for on the way.
  void split(std::size_t rows, const ValuesOnTheWay* values);
  template <bool kOverwrite>
  std::size_t splitConverting(std::size_t pos, std::size_t rows, const ValuesOnTheWay& values);
  // The pieces of a split over bytes d[0 .. n), d[n] being the string's terminator.
  std::size_t splitRow(const char* d, std::size_t pos, std::size_t n);
  std::size_t splitRows(std::size_t pos, std::size_t rows);
  template <bool kOverwrite>
  std::size_t splitConvertingRow(const char* d, std::size_t pos, std::size_t n, std::size_t firstColumn,
                                 std::size_t columns, Value* out);
  std::size_t splitCell(const char* d, std::size_t pos, std::size_t n);
  std::size_t splitQuotedCell(const char* d, std::size_t pos, std::size_t n);
  template <bool kOverwrite>
  std::size_t convertCell(const char* d, std::size_t pos, std::size_t n, Value& out);
  template <bool kOverwrite>
  std::size_t convertCellTheLongWay(const char* d, std::size_t pos, std::size_t n, Value& out);
  void push(std::size_t offset, std::size_t length) {
    cells_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
  }

  std::string bytes_;
  std::size_t contentEnd_ = 0;
  std::string unquoted_;
  std::vector<Span> cells_;
  std::vector<std::uint32_t> rowStart_{0};  // index of each row's first cell, one past the last
  bool cutOff_ = false;
  bool wroteTexts_ = false;  // a text converted during the split
  std::uintmax_t fileSize_ = 0;
};

// Looks at `file` (one stat).
SheetLook lookAt(const std::filesystem::path& file);

// Reads and splits one sheet file up to its row `rows` (all of it by default). A file of up to
// kWholeRead bytes is read whole in one call and split as far as that row; a larger one a chunk at
// a time and only as far as that row, so a large sheet of which a few rows are asked for is not
// read whole. Fault (file not found, file access) when it cannot; also for a sheet that holds a
// NUL byte or ends inside a quoted cell before that row ends (cut off while it was written), which
// is no sheet the data-collection system writes, and for more than kMaxSheetRead bytes to read.
inline constexpr std::size_t kMaxSheetRead = std::size_t{64} << 20;
inline constexpr std::size_t kWholeRead = std::size_t{8} << 20;
SheetText readSheet(const std::filesystem::path& file, std::size_t rows = SIZE_MAX);
// The same into `into`, whose memory is reused: who reads the same sheet again and again (the
// library, on every change) faults in no fresh pages; with `values`, the cells of a range are
// converted on the way. On a failure `into` holds no sheet and `values` are undefined. With
// `confinedTo`, the file is opened beneath those roots at this moment: a sheet or folder replaced by
// a link leading out since it was connected is refused (bad file name), and nothing of it is read.
// With `looked`, the caller's look just taken stands for the one taken before the file is opened.
void readSheet(const std::filesystem::path& file, std::size_t rows, SheetText& into,
               const ValuesOnTheWay* values = nullptr, ConfinedRoots* confinedTo = nullptr,
               const SheetLook* looked = nullptr);
// Whether readSheet refused a sheet for its size; such a sheet is not read again until it changes.
bool refusedAsTooLarge(const Fault& failure);

class SheetLibrary : public Library {
 public:
  // Sheets are refused when what they lead to lies outside `confinedTo` (the data folder when
  // empty): the panel confines them to its project.
  explicit SheetLibrary(std::filesystem::path dataFolder, std::filesystem::path confinedTo = {});
  ~SheetLibrary() override;
  SheetLibrary(const SheetLibrary&) = delete;
  SheetLibrary& operator=(const SheetLibrary&) = delete;

  std::unique_ptr<DataObject> create() override;
  // The sheets of the data folder ("<source>.csv", the extension in any case) that an item may
  // name.
  std::vector<std::string> sources() const override;

  // Re-checks every connected sheet and queues OnNewData for those that changed.
  void filesChanged();
  // Raises the queued events, on the caller's (the host's) thread.
  void dispatchPending();
  // Called whenever an event gets queued, so that the host can schedule dispatchPending().
  std::function<void()> wakeUp;

  const std::filesystem::path& dataFolder() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qmv::datalib
