// The sheet library and its data objects.
//
// Sections: data items and ranges, the shared state (sheet cache, objects, queued events), the
// data object, the library.
//
// Events are queued as (object id, connection serial): an object that was closed, re-opened or
// destroyed no longer matches, so dispatchPending drops what was queued for its old connection.

#include "platform/datalib/sheet_library.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/table.h"
#include "platform/text.h"

namespace qmv::datalib {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "KawoLib";
constexpr int kMaxColumns = 16384;  // "XFD", as far as spreadsheet programs go
constexpr int kMaxRows = 1048576;
// A range becomes a table of this many values at most, so that a mistyped item cannot exhaust
// the panel's memory.
constexpr long long kMaxCellsPerRange = 1000000;

// Control characters shown as "?", so that a refused name cannot garble a report.
std::string printable(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// --- data items and ranges ------------------------------------------------------------------------

struct Range {  // 0-based, inclusive
  int firstColumn, firstRow, lastColumn, lastRow;
  int columns() const { return lastColumn - firstColumn + 1; }
  int rows() const { return lastRow - firstRow + 1; }
  bool operator==(const Range&) const = default;
};

Fault malformedRange(std::string_view text) {
  return Fault(err::kInvalidCall, "Malformed range: " + printable(text), kSource);
}

// "B15" -> column 1, row 14.
bool parseCell(std::string_view s, int& column, int& row) {
  std::size_t i = 0;
  long long c = 0;
  while (i < s.size() && asciiUpper(s[i]) >= 'A' && asciiUpper(s[i]) <= 'Z' && i < 3)
    c = c * 26 + (asciiUpper(s[i++]) - 'A' + 1);
  if (i == 0) return false;
  const std::size_t digitsFrom = i;
  long long r = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - digitsFrom < 8) r = r * 10 + (s[i++] - '0');
  if (i == digitsFrom || i != s.size() || c > kMaxColumns || r < 1 || r > kMaxRows) return false;
  column = static_cast<int>(c - 1);
  row = static_cast<int>(r - 1);
  return true;
}

Range parseRange(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  const std::size_t dash = t.find('-');
  Range r{};
  if (!parseCell(t.substr(0, dash), r.firstColumn, r.firstRow)) throw malformedRange(text);
  r.lastColumn = r.firstColumn;
  r.lastRow = r.firstRow;
  if (dash != std::string_view::npos && !parseCell(t.substr(dash + 1), r.lastColumn, r.lastRow))
    throw malformedRange(text);
  // The rectangle between the two cells, whichever corner comes first.
  if (r.lastColumn < r.firstColumn) std::swap(r.lastColumn, r.firstColumn);
  if (r.lastRow < r.firstRow) std::swap(r.lastRow, r.firstRow);
  if (static_cast<long long>(r.columns()) * r.rows() > kMaxCellsPerRange)
    throw Fault(err::kInvalidCall, "Range too large: " + printable(text), kSource);
  return r;
}

// Names that could reach outside the data folder are refused: separators, "..", drive letters
// (and any ":", which on the panel's original system also opens alternate streams), control
// characters, and the empty name.
void checkSource(std::string_view source) {
  bool refused = source.empty() || source.find("..") != std::string_view::npos;
  for (char c : source)
    refused =
        refused || c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  if (refused) throw Fault(err::kBadFileName, "Source name refused: " + printable(source), kSource);
}

struct Item {
  std::string source;
  std::vector<Range> ranges;
};

Item parseItem(const std::string& item) {
  const std::size_t bang = item.rfind('!');
  if (bang == std::string::npos || bang + 1 == item.size())
    throw Fault(err::kInvalidCall, "Malformed data item: " + printable(item), kSource);
  Item out{item.substr(0, bang), {}};
  checkSource(out.source);
  std::string_view list(item);
  list.remove_prefix(bang + 1);
  for (;;) {
    const std::size_t comma = list.find(',');
    out.ranges.push_back(parseRange(list.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

// --- ordering of rows -----------------------------------------------------------------------------

struct KeyedRow {
  std::uint64_t key;
  std::uint32_t row;
};

// A key whose ascending order is the descending order of the numbers (finite; -0 as 0).
std::uint64_t descendingKey(double number) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(number == 0 ? 0.0 : number);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  const std::uint64_t ascending = bits & kSign ? ~bits : bits | kSign;
  return ~ascending;
}

// Orders the rows of a range by one of its columns. Its buffers are kept from one sheet version to
// the next, so that ordering a large range again does not fault fresh pages in.
class RowSorter {
 public:
  // The rows of a column (`rows` cells, `stride` values apart) ordered by their cells: numbers
  // (dates too) largest first, stably, then the rows whose cell is empty or text, in file order.
  void order(const Value* column, std::size_t stride, std::size_t rows, std::vector<std::uint32_t>& out) {
    out.resize(rows);
    if (countingSort(column, stride, rows, out)) return;
    keyed_.clear();
    others_.clear();
    bool whole = true;  // every number is a whole one from 0 to kMaxWhole
    const Value* cell = column;
    for (std::size_t row = 0; row < rows; ++row, cell += stride) {
      if (!cell->isNumeric()) {
        others_.push_back(static_cast<std::uint32_t>(row));
        continue;
      }
      const double x = cell->number();
      keyed_.push_back({std::bit_cast<std::uint64_t>(x), static_cast<std::uint32_t>(row)});
      // Counts are whole numbers that differ in a few low bits; as doubles they would differ in the
      // exponent as well, and take more passes. Compared with its integer part by conversion:
      // std::trunc is a library call on plain x86-64.
      whole = whole && x >= 0 && x <= kMaxWhole && x == static_cast<double>(static_cast<std::int64_t>(x));
    }
    if (whole) {
      for (KeyedRow& k : keyed_)
        k.key =
            kMaxWhole - static_cast<std::uint64_t>(static_cast<std::int64_t>(std::bit_cast<double>(k.key)));
    } else {
      for (KeyedRow& k : keyed_) k.key = descendingKey(std::bit_cast<double>(k.key));
    }
    sortInto(out);
    std::copy(others_.begin(), others_.end(), out.begin() + static_cast<std::ptrdiff_t>(keyed_.size()));
  }

 private:
  // The order when every number is a whole one below kCountingRange, as counts are: a counter per
  // value, the rows then written straight into their places in a second pass. False, with nothing
  // done that counts, for any other column.
  bool countingSort(const Value* column, std::size_t stride, std::size_t rows,
                    std::vector<std::uint32_t>& out) {
    // The last counter counts the rows without a number. They are left zero after each use, so
    // that a small range clears only the counters its values reached, not all of them.
    if (counting_.empty()) counting_.assign(kCountingRange + 1, 0);
    std::uint32_t* const counts = counting_.data();
    std::uint32_t highest = 0;
    const auto clear = [&] {
      std::fill(counts, counts + highest + 1, 0);
      counts[kCountingRange] = 0;
    };
    // Each row's counter noted as well: the second pass reads 2 bytes a row, not the cells again.
    values_.resize(rows);
    std::uint16_t* const values = values_.data();
    const Value* cell = column;
    for (std::size_t row = 0; row < rows; ++row, cell += stride) {
      // Nearly every cell is a double: tested first, it spares the test of the other kinds.
      if (cell->type() != VType::Double && !cell->isNumeric()) {
        ++counts[kCountingRange];
        values[row] = kCountingRange;
        continue;
      }
      const double x = cell->number();
      // From +0 up to below the range in one test of the bits: -0 and negative numbers have the sign
      // bit (-0 takes the general way, which orders it as 0).
      if (std::bit_cast<std::uint64_t>(x) >= std::bit_cast<std::uint64_t>(double{kCountingRange})) {
        clear();
        return false;
      }
      const auto v = static_cast<std::uint32_t>(x);
      if (x != static_cast<double>(v)) {
        clear();
        return false;
      }
      ++counts[v];
      values[row] = static_cast<std::uint16_t>(v);
      highest = std::max(highest, v);
    }
    // Largest first: the places of value v begin after every larger value's.
    std::uint32_t sum = 0;
    for (std::uint32_t v = highest + 1; v-- > 0;) sum += std::exchange(counts[v], sum);
    counts[kCountingRange] = sum;
    for (std::size_t row = 0; row < rows; ++row) out[counts[values[row]]++] = static_cast<std::uint32_t>(row);
    clear();
    return true;
  }

  // Stable radix sort of the keyed rows into the first of `rows`, on the bits in which the keys
  // differ only, at most kDigitBits a pass, from the lowest. A comparison sort mispredicts on nearly
  // every step with the many equal counts of a fault table; whole counts differ in a dozen bits or
  // fewer, which one pass sorts. The last pass writes the rows straight into their order.
  void sortInto(std::vector<std::uint32_t>& rows) {
    std::uint64_t all = ~std::uint64_t{0}, any = 0;
    for (const KeyedRow& k : keyed_) {
      all &= k.key;
      any |= k.key;
    }
    const std::uint64_t differing = all ^ any;
    if (differing == 0) {
      for (std::size_t k = 0; k < keyed_.size(); ++k) rows[k] = keyed_[k].row;
      return;
    }
    const int low = std::countr_zero(differing), span = 64 - std::countl_zero(differing) - low;
    const int passes = (span + kDigitBits - 1) / kDigitBits, bits = (span + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << bits;
    const std::uint64_t mask = buckets - 1;
    const auto digit = [&](std::uint64_t key, int pass) { return (key >> (low + pass * bits)) & mask; };
    counts_.assign(static_cast<std::size_t>(passes) * buckets, 0);
    for (const KeyedRow& k : keyed_)
      for (int p = 0; p < passes; ++p) ++counts_[static_cast<std::size_t>(p) * buckets + digit(k.key, p)];
    scratch_.resize(keyed_.size());
    for (int p = 0; p < passes; ++p) {
      std::uint32_t* start = counts_.data() + static_cast<std::size_t>(p) * buckets;
      std::uint32_t sum = 0;
      for (std::size_t b = 0; b < buckets; ++b) sum += std::exchange(start[b], sum);
      if (p + 1 == passes) {
        for (const KeyedRow& k : keyed_) rows[start[digit(k.key, p)]++] = k.row;
      } else {
        for (const KeyedRow& k : keyed_) scratch_[start[digit(k.key, p)]++] = k;
        keyed_.swap(scratch_);
      }
    }
  }

  static constexpr std::uint64_t kMaxWhole = 0xFFFFFFFFu;
  static constexpr int kDigitBits = 11;  // 2048 counters of a pass stay in the first-level cache
  static constexpr std::uint32_t kCountingRange = 1 << 12;  // counters that stay in the first-level cache
  std::vector<KeyedRow> keyed_, scratch_;
  std::vector<std::uint32_t> others_;  // rows whose cell is no number
  std::vector<std::uint32_t> counts_;
  std::vector<std::uint32_t> counting_;  // the counting sort's, zero between its uses
  std::vector<std::uint16_t> values_;    // the counter of each row, for the counting sort
  static_assert(kCountingRange <= UINT16_MAX);
};

// --- values of a range ----------------------------------------------------------------------------

// Parsed ranges of one sheet keep at most this many values, so that a panel switching between many
// items does not pile them up; the range asked for last always stays.
constexpr std::size_t kMaxCachedValues = 2 * kMaxCellsPerRange;

// A range's cells, converted once per sheet version in file order, and the row orders asked for of
// that version. Every update asks for the same ranges again (mode 2 twice): a repeated request
// shares the cells with the caller's table and converts and copies nothing but the order, a list
// of 4-byte row numbers. The largest range is converted while the next version is split, as its
// bytes pass (see refresh). A range keeps the buffers of the version before (cells and orders) for
// the next version: the caller's table still shares the current ones while the next version is
// split, and lets go of the ones before once it took the current ones. Converting a large range
// into memory it holds already neither clears it first nor frees the cells of a version gone one
// by one, and faults in no fresh pages.
// Names for what a table delivered holds (Table::origin): one per range version and order, never
// used twice in the process.
std::uint64_t newOrigin() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

struct ParsedRange {
  struct Order {
    int column;
    std::shared_ptr<std::vector<std::uint32_t>> rows;  // the range's rows in the order the column gives
    std::uint64_t origin = newOrigin();
  };
  Range range;
  std::uint64_t version = 0;            // of the sheet the cells were converted from; 0 before the first
  std::shared_ptr<Table::Cells> cells;  // row by row, in file order
  std::vector<Order> orders;            // of `version`
  std::uint64_t fileOrder = 0;          // the origin of the cells in file order
  // The cells and the orders of versions gone, for the next ones once no table shares them.
  std::shared_ptr<Table::Cells> spareCells;
  std::vector<std::shared_ptr<std::vector<std::uint32_t>>> spareOrders;
  // Whether a text may stand among the cells (or the spare cells): where none does, the next
  // version is written over them without letting go of each cell first.
  bool cellsHoldTexts = false, spareHoldsTexts = false;

  std::size_t width() const { return static_cast<std::size_t>(range.columns()); }
  std::size_t rows() const { return static_cast<std::size_t>(range.rows()); }
  std::size_t values() const { return cells ? cells->size() : 0; }

  // Where the split of the next version is to put the cells.
  ValuesOnTheWay onTheWay() {
    if (!cells || cells.use_count() > 1) {
      std::swap(cells, spareCells);
      std::swap(cellsHoldTexts, spareHoldsTexts);
      if (!cells || cells.use_count() > 1) {
        cells = std::make_shared<Table::Cells>();
        cellsHoldTexts = false;
      }
    }
    cells->resize(width() * rows());
    ValuesOnTheWay to{static_cast<std::size_t>(range.firstRow), rows(),
                      static_cast<std::size_t>(range.firstColumn), width(), cells->data()};
    to.holdsNoTexts = !cellsHoldTexts;
    // Until the split tells otherwise, a text may stand anywhere: a split that fails midway leaves
    // what it converted.
    cellsHoldTexts = true;
    return to;
  }
  // The split into onTheWay's cells is done; `convertedTexts` says whether it converted a text.
  void splitDone(bool convertedTexts) { cellsHoldTexts = convertedTexts; }
  // The cells stand as of `sheetVersion`.
  void converted(std::uint64_t sheetVersion) {
    version = sheetVersion;
    for (Order& o : orders) spareOrders.push_back(std::move(o.rows));
    orders.clear();
    // A few, for a range ordered by more than one column: the rest are dropped, the oldest first.
    constexpr std::size_t kSpareOrders = 4;
    if (spareOrders.size() > kSpareOrders)
      spareOrders.erase(spareOrders.begin(), spareOrders.end() - static_cast<std::ptrdiff_t>(kSpareOrders));
    fileOrder = newOrigin();
  }
  // Converts every cell from `sheet`.
  void convert(const SheetText& sheet, std::uint64_t sheetVersion) {
    const ValuesOnTheWay to = onTheWay();
    bool texts = false;
    for (std::size_t r = 0; r < to.rows; ++r) {
      Value* const row = to.out + r * to.columns;
      for (std::size_t c = 0; c < to.columns; ++c) {
        row[c] = cellValue(sheet.cell(to.firstRow + r, to.firstColumn + c));
        texts = texts || row[c].isText();
      }
    }
    splitDone(texts);
    converted(sheetVersion);
  }

  // The rows in the order column offset `column` gives, found when first asked for; null for file
  // order.
  const Order* rowsBy(int column, RowSorter& sorter) {
    if (column < 0) return nullptr;
    for (const Order& o : orders)
      if (o.column == column) return &o;
    std::shared_ptr<std::vector<std::uint32_t>> rowsInOrder;
    const auto spare = std::find_if(spareOrders.begin(), spareOrders.end(),
                                    [](const auto& rows) { return rows.use_count() == 1; });
    if (spare == spareOrders.end()) {
      // Rows of this range only, as the sorter writes them: handed over without a check per row.
      rowsInOrder = Table::checkedOrder({}, rows());
    } else {
      rowsInOrder = std::move(*spare);
      spareOrders.erase(spare);
    }
    sorter.order(cells->data() + column, width(), rows(), *rowsInOrder);
    return &orders.emplace_back(Order{column, std::move(rowsInOrder)});
  }

  // Fills `result` with the cells, the rows in the order column offset `order` gives (-1: file
  // order). The table shares both.
  void deliver(int order, RowSorter& sorter, Table& result) {
    const Order* rowsInOrder = rowsBy(order, sorter);
    result = Table::sharing(0, range.columns() - 1, 0, range.rows() - 1, cells,
                            rowsInOrder ? rowsInOrder->rows : Table::Order(),
                            rowsInOrder ? rowsInOrder->origin : fileOrder);
  }
};

// --- the shared state -----------------------------------------------------------------------------

// The coarsest tick of file times on the file systems a plant uses (FAT's two seconds).
constexpr std::chrono::seconds kFileTimeTick{2};

// One sheet file as last seen: its signature and, while it could be read, its cells.
struct SheetEntry {
  fs::path file;
  ConfinedRoots confinedTo;  // what every read of it must stay beneath
  bool seen = false;
  bool present = false;
  fs::file_time_type time{};
  fs::file_time_type readAt{};       // when the file was last read
  std::uintmax_t size = 0;           // the file's size then
  std::size_t rowsNeeded = 0;        // the last row any connection asks for, and one
  std::size_t rowsRead = 0;          // how far the sheet was read for
  std::unique_ptr<SheetText> sheet;  // null while the file is missing or unreadable
  std::unique_ptr<SheetText> spare;  // the memory of the sheet read before, for the next read
  bool tooLarge = false;             // refused for its size at `time` and `size`
  std::optional<Fault> failure;      // why it is null
  std::uint64_t version = 0;         // counts changes of what GetData would deliver
  int holds = 0;                     // objects whose requests share one look at the file
  bool lookedWhileHeld = false;      // that look was taken
  std::vector<ParsedRange> parsed;   // ranges asked for, oldest first
  RowSorter sorter;

  // Range r converted from the sheet as it stands; it then counts as asked for last.
  ParsedRange& values(const Range& r) {
    const auto found =
        std::find_if(parsed.begin(), parsed.end(), [&](const ParsedRange& p) { return p.range == r; });
    if (found == parsed.end())
      parsed.emplace_back().range = r;
    else
      std::rotate(found, found + 1, parsed.end());
    ParsedRange& p = parsed.back();
    if (p.version != version) p.convert(*sheet, version);
    return p;
  }

  // Drops the ranges asked for longest ago until the cache is within its bounds; the one asked for
  // last always stays.
  void trim() {
    std::size_t kept = 0;
    for (const ParsedRange& p : parsed) kept += p.values();
    while (kept > kMaxCachedValues && parsed.size() > 1) {
      kept -= parsed.front().values();
      parsed.erase(parsed.begin());
    }
  }
};

struct Connection {
  std::shared_ptr<SheetEntry> entry;
  std::vector<Range> ranges;
  std::uint64_t serial;
  std::uint64_t announcedVersion;
};

class SheetObject;

}  // namespace

struct SheetLibrary::State {
  struct Pending {
    std::uint64_t object, serial;
  };

  fs::path folder;
  fs::path confinedTo;            // where sheets may lead
  SheetLibrary* owner = nullptr;  // null once the library is destroyed
  std::map<fs::path, std::shared_ptr<SheetEntry>> sheets;
  std::map<std::uint64_t, SheetObject*> objects;
  std::vector<Pending> pending;
  std::uint64_t nextObject = 1, nextSerial = 1;

  // The sheet file of `source`: "<source>.csv" as written, else the one whose name matches without
  // regard to case (the first in name order should several). Anything of that name counts, so that
  // a folder or a broken link is reported as unreadable rather than missing.
  fs::path resolve(const std::string& source) const {
    const std::string name = source + ".csv";
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / name, ec))) return confined(folder / name);
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (equalsIgnoringAsciiCase(p.filename().string(), name) && (!found || p < *found)) found = p;
    }
    if (!found) throw Fault(err::kFileNotFound, "Sheet not found: " + name, kSource);
    return confined(*found);
  }

  // A sheet that is a link leading out of the data folder is refused like a name that would.
  fs::path confined(const fs::path& file) const {
    try {
      return Files::confined(file, {confinedTo});
    } catch (const Fault&) {
      throw Fault(err::kBadFileName,
                  "Source name refused: " + file.filename().string() + " leads outside " +
                      (confinedTo == folder ? std::string("the data folder") : confinedTo.string()),
                  kSource);
    }
  }

  std::shared_ptr<SheetEntry> entryFor(const fs::path& file) {
    auto& e = sheets[file];
    if (!e) {
      e = std::make_shared<SheetEntry>();
      e->file = file;
      e->confinedTo = ConfinedRoots({confinedTo});
    }
    return e;
  }

  // Brings the entry up to date with its file, and counts a change only when the content differs.
  // A request takes one look at the file, its time, and reads the sheet again when the time changed
  // (or the sheet could not be read before). A change the host reports is looked at closer: the
  // size as well, and the content when the file was written within a tick of its last read, since
  // such a rewrite may keep size and time (file times advance in ticks: a few milliseconds on ext4,
  // two seconds on FAT).
  static void refresh(SheetEntry& e, bool reported = false) {
    // The requests of one update see the file as their first one saw it.
    if (e.holds > 0 && !reported) {
      if (e.lookedWhileHeld && e.rowsRead >= e.rowsNeeded) return;
      e.lookedWhileHeld = true;
    }
    // One look gives time, size and kind, and stands for the read's own look before it opens.
    const SheetLook look = lookAt(e.file);
    const fs::file_time_type time = look.time;
    const bool present = look.present;
    bool unchanged = e.seen && present == e.present && time == e.time;
    if (unchanged && reported && e.sheet)
      unchanged = look.regular && look.size == e.size && e.readAt - time >= kFileTimeTick;
    // A connection that asks for rows beyond those read has the sheet read further.
    if (unchanged && (e.sheet || !present) && e.rowsRead >= e.rowsNeeded) return;
    // A sheet refused for its size stays refused while its time and size stay: reading up to the
    // cap again would cost every request as much as the refusal did.
    if (unchanged && e.tooLarge && look.regular && look.size == e.size) return;
    e.seen = true;
    e.present = present;
    e.time = time;
    e.readAt = fs::file_time_type::clock::now();  // before reading: a write meanwhile counts as later
    e.tooLarge = false;
    try {
      if (!e.spare) e.spare = std::make_unique<SheetText>();
      // The ranges asked for are asked for again: the largest (the fault table beside its single
      // cells) is converted as the split passes its bytes.
      const auto largest = std::max_element(
          e.parsed.begin(), e.parsed.end(),
          [](const auto& a, const auto& b) { return a.width() * a.rows() < b.width() * b.rows(); });
      ParsedRange* const large = largest == e.parsed.end() ? nullptr : &*largest;
      ValuesOnTheWay onTheWay{};
      if (large) onTheWay = large->onTheWay();
      readSheet(e.file, e.rowsNeeded, *e.spare, large ? &onTheWay : nullptr, &e.confinedTo, &look);
      if (large) large->splitDone(e.spare->convertedTexts());
      e.size = e.spare->fileSize();
      e.rowsRead = e.rowsNeeded;
      if (e.sheet && e.sheet->content() == e.spare->content()) return;
      std::swap(e.sheet, e.spare);
      e.failure.reset();
      ++e.version;
      if (large) large->converted(e.version);
    } catch (const Fault& f) {
      std::error_code ec;
      e.size = fs::file_size(e.file, ec);
      const bool hadSheet = e.sheet != nullptr;
      e.sheet.reset();
      e.parsed.clear();
      e.failure = f;
      e.tooLarge = refusedAsTooLarge(f);
      if (hadSheet) ++e.version;
    }
  }

  void dropUnusedSheets() {
    std::erase_if(sheets, [](const auto& kv) { return kv.second.use_count() == 1; });
  }

  // Queues OnNewData for the object's connection unless one is already waiting; true if queued.
  bool queue(SheetObject& o);

  void wake() {
    if (!owner || !owner->wakeUp) return;
    const std::function<void()> wakeUp = owner->wakeUp;  // the host may replace it while it runs
    wakeUp();
  }
};

namespace {

Fault libraryClosed() { return Fault(err::kInvalidCall, "The data-collection library is closed", kSource); }

// --- the data object ------------------------------------------------------------------------------

class SheetObject : public DataObject {
 public:
  explicit SheetObject(const std::shared_ptr<SheetLibrary::State>& state)
      : state_(state), id_(state->nextObject++) {
    state->objects.emplace(id_, this);
  }

  ~SheetObject() override {
    EndRequests();
    connection_.reset();
    if (const auto st = state_.lock()) {
      st->objects.erase(id_);
      st->dropUnusedSheets();
    }
  }

  void Open(const std::string& item, std::int32_t, std::int32_t) override {
    Close();  // an Open replaces the connection
    const auto st = state_.lock();
    if (!st || !st->owner) throw libraryClosed();
    Item parsed = parseItem(item);
    const fs::path file = st->resolve(parsed.source);
    std::shared_ptr<SheetEntry> entry = st->entryFor(file);
    for (const Range& r : parsed.ranges)
      entry->rowsNeeded = std::max(entry->rowsNeeded, static_cast<std::size_t>(r.lastRow) + 1);
    SheetLibrary::State::refresh(*entry);
    if (!entry->sheet) {
      const Fault failure = entry->failure.value_or(Fault(err::kFileAccess, "Sheet cannot be read", kSource));
      entry.reset();
      st->dropUnusedSheets();
      throw failure;
    }
    const std::uint64_t version = entry->version;
    connection_ = Connection{std::move(entry), std::move(parsed.ranges), st->nextSerial++, version};
    if (st->queue(*this)) st->wake();
  }

  void BeginRequests() override {
    if (held_ || !connection_) return;
    held_ = connection_->entry;
    if (held_->holds++ == 0) held_->lookedWhileHeld = false;
  }

  void EndRequests() override {
    if (!held_) return;
    --held_->holds;
    const bool moved = !connection_ || connection_->entry != held_;
    held_.reset();
    if (const auto st = state_.lock(); moved && st) st->dropUnusedSheets();
  }

  void Close() override {
    if (!connection_) return;
    connection_.reset();
    queuedSerial_ = 0;
    if (const auto st = state_.lock()) st->dropUnusedSheets();
  }

  void GetData(std::int32_t kind, Table& result, std::int32_t order, std::int32_t, std::int32_t) override {
    if (!connection_) throw Fault(err::kInvalidCall, "The data object is not connected", kSource);
    const auto st = state_.lock();
    if (!st || !st->owner) throw libraryClosed();
    if (kind < 0 || static_cast<std::size_t>(kind) >= connection_->ranges.size())
      throw Fault(err::kSubscript, "No range " + std::to_string(kind) + " in the data item", kSource);
    const Range range = connection_->ranges[static_cast<std::size_t>(kind)];
    if (order < -1 || order >= range.columns())
      throw Fault(err::kInvalidCall, "Order column " + std::to_string(order) + " outside the range", kSource);
    SheetEntry& entry = *connection_->entry;
    SheetLibrary::State::refresh(entry);
    if (!entry.sheet) throw entry.failure.value_or(Fault(err::kFileAccess, "Sheet cannot be read", kSource));
    entry.values(range).deliver(order, entry.sorter, result);
    entry.trim();
  }

 private:
  friend struct qmv::datalib::SheetLibrary::State;
  friend class qmv::datalib::SheetLibrary;

  std::weak_ptr<SheetLibrary::State> state_;
  std::uint64_t id_;
  std::optional<Connection> connection_;
  std::uint64_t queuedSerial_ = 0;    // serial of the connection whose event is waiting, or 0
  std::shared_ptr<SheetEntry> held_;  // whose look the requests share, between Begin and EndRequests
};

}  // namespace

bool SheetLibrary::State::queue(SheetObject& o) {
  if (!o.connection_ || o.queuedSerial_ == o.connection_->serial) return false;
  o.queuedSerial_ = o.connection_->serial;
  pending.push_back({o.id_, o.connection_->serial});
  return true;
}

// --- the library ----------------------------------------------------------------------------------

SheetLibrary::SheetLibrary(fs::path dataFolder, fs::path confinedTo) : state_(std::make_shared<State>()) {
  state_->confinedTo = confinedTo.empty() ? dataFolder : std::move(confinedTo);
  state_->folder = std::move(dataFolder);
  state_->owner = this;
}

SheetLibrary::~SheetLibrary() {
  state_->owner = nullptr;
  state_->pending.clear();
}

std::unique_ptr<DataObject> SheetLibrary::create() { return std::make_unique<SheetObject>(state_); }

void SheetLibrary::filesChanged() {
  const std::shared_ptr<State> st = state_;
  for (const auto& [file, entry] : st->sheets) State::refresh(*entry, true);
  bool queued = false;
  for (const auto& [id, object] : st->objects) {
    auto& connection = object->connection_;
    if (!connection || connection->entry->version == connection->announcedVersion) continue;
    connection->announcedVersion = connection->entry->version;
    queued = st->queue(*object) || queued;
  }
  if (queued) st->wake();
}

void SheetLibrary::dispatchPending() {
  // Handlers may close, open or destroy objects, or the library itself: keep the state alive and
  // look every object up again before raising its event.
  const std::shared_ptr<State> st = state_;
  std::vector<State::Pending> batch;
  batch.swap(st->pending);
  for (std::size_t k = 0; k < batch.size(); ++k) {
    if (!st->owner) return;
    const auto it = st->objects.find(batch[k].object);
    if (it == st->objects.end()) continue;
    SheetObject& object = *it->second;
    if (!object.connection_ || object.connection_->serial != batch[k].serial) continue;
    object.queuedSerial_ = 0;
    const std::function<void()> handler = object.OnNewData;  // the object may go away inside it
    if (!handler) continue;
    try {
      handler();
    } catch (...) {
      // What was not raised yet stays queued for the next dispatch.
      st->pending.insert(st->pending.begin(), batch.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                         batch.end());
      throw;
    }
  }
}

const fs::path& SheetLibrary::dataFolder() const { return state_->folder; }

std::vector<std::string> SheetLibrary::sources() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(state_->folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (!equalsIgnoringAsciiCase(file.extension().string(), ".csv")) continue;
    const std::string source = file.stem().string();
    try {
      checkSource(source);
    } catch (const Fault&) {
      continue;  // a file no item could name
    }
    names.push_back(source);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qmv::datalib
