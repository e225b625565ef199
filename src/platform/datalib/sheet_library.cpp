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
#include <bit>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/fault.h"
#include "platform/table.h"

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

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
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
  while (i < s.size() && upper(s[i]) >= 'A' && upper(s[i]) <= 'Z' && i < 3)
    c = c * 26 + (upper(s[i++]) - 'A' + 1);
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

// Stable radix sort on the keys, a byte at a time from the lowest. A comparison sort mispredicts
// on nearly every step with the many equal counts of a fault table; this takes one pass per byte
// in which the keys differ (two for whole numbers) and one to count them.
void sortByKey(std::vector<KeyedRow>& items) {
  if (items.size() < 2) return;
  std::uint64_t all = ~std::uint64_t{0}, any = 0;
  for (const KeyedRow& k : items) {
    all &= k.key;
    any |= k.key;
  }
  const std::uint64_t differing = all ^ any;
  std::vector<int> passes;
  for (int shift = 0; shift < 64; shift += 8)
    if ((differing >> shift) & 0xFF) passes.push_back(shift);
  std::vector<std::array<std::uint32_t, 256>> counts(passes.size());
  for (const KeyedRow& k : items)
    for (std::size_t p = 0; p < passes.size(); ++p) ++counts[p][(k.key >> passes[p]) & 0xFF];
  std::vector<KeyedRow> scratch(items.size());
  for (std::size_t p = 0; p < passes.size(); ++p) {
    std::array<std::uint32_t, 256>& start = counts[p];
    std::uint32_t sum = 0;
    for (std::uint32_t& c : start) sum += std::exchange(c, sum);
    for (const KeyedRow& k : items) scratch[start[(k.key >> passes[p]) & 0xFF]++] = k;
    items.swap(scratch);
  }
}

// --- values of a range ----------------------------------------------------------------------------

// A range's values, read once per sheet version in each row order asked for. The tables handed out
// share these buffers (every update asks for the same ranges, mode 2 twice), and a caller that
// writes its table writes a copy of its own. The file-order buffer is built only when file order is
// asked for: an ordered range is read straight into its order.
struct ParsedRange {
  using Cells = std::shared_ptr<const Table::Cells>;
  Range range;
  Cells values;                               // row by row, in file order; null until asked for
  std::vector<std::pair<int, Cells>> orders;  // order column, rows in that order

  std::size_t cachedValues() const {
    const std::size_t size =
        static_cast<std::size_t>(range.columns()) * static_cast<std::size_t>(range.rows());
    return size * ((values ? 1 : 0) + orders.size());
  }
};

// Parsed ranges of one sheet version keep at most this many values, so that a panel switching
// between many items does not pile them up; the range asked for last always stays.
constexpr std::size_t kMaxCachedValues = 2 * kMaxCellsPerRange;

Value cellAt(const SheetText& sheet, int row, int column) {
  return cellValue(sheet.cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
}

// Buffers of the previous sheet version that nobody holds any more, reused so that a large range
// read again does not give its pages back and fault them in anew.
using SpareBuffers = std::vector<ParsedRange::Cells>;

std::shared_ptr<Table::Cells> emptyBuffer(SpareBuffers& spares, std::size_t size) {
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    if (it->use_count() != 1 || (*it)->capacity() < size) continue;
    // Every buffer here was made as a writable vector; only its handing out made it const.
    std::shared_ptr<Table::Cells> reused = std::const_pointer_cast<Table::Cells>(std::move(*it));
    spares.erase(it);
    reused->clear();
    return reused;
  }
  auto fresh = std::make_shared<Table::Cells>();
  fresh->reserve(size);
  return fresh;
}

void readFileOrder(const SheetText& sheet, ParsedRange& p, SpareBuffers& spares) {
  const Range& r = p.range;
  auto values =
      emptyBuffer(spares, static_cast<std::size_t>(r.columns()) * static_cast<std::size_t>(r.rows()));
  for (int row = r.firstRow; row <= r.lastRow; ++row)
    for (int column = r.firstColumn; column <= r.lastColumn; ++column)
      values->push_back(cellAt(sheet, row, column));
  p.values = std::move(values);
}

// Offsets of the range's rows by their cells in `keys`: numbers (dates too) largest first, stably,
// then the rows whose cell is empty or text in file order.
std::vector<int> orderRows(const std::vector<Value>& keys) {
  const int rows = static_cast<int>(keys.size());
  std::vector<KeyedRow> keyed;
  keyed.reserve(keys.size());
  for (int r = 0; r < rows; ++r)
    if (keys[static_cast<std::size_t>(r)].isNumeric())
      keyed.push_back(
          {descendingKey(keys[static_cast<std::size_t>(r)].number()), static_cast<std::uint32_t>(r)});
  sortByKey(keyed);
  std::vector<int> out;
  out.reserve(keys.size());
  for (const KeyedRow& k : keyed) out.push_back(static_cast<int>(k.row));
  for (int r = 0; r < rows; ++r)
    if (!keys[static_cast<std::size_t>(r)].isNumeric()) out.push_back(r);
  return out;
}

// The range's values with the rows ordered by column offset `order`, -1 for file order. Only the
// order column is read before the order is known; each row is then read into its place.
const ParsedRange::Cells& inOrder(const SheetText& sheet, ParsedRange& p, int order, SpareBuffers& spares) {
  if (order < 0) {
    if (!p.values) readFileOrder(sheet, p, spares);
    return p.values;
  }
  for (const auto& [column, cells] : p.orders)
    if (column == order) return cells;
  const Range& r = p.range;
  const int width = r.columns();
  const int orderColumn = r.firstColumn + order;
  std::vector<Value> keys;
  keys.reserve(static_cast<std::size_t>(r.rows()));
  if (p.values) {
    for (int row = 0; row < r.rows(); ++row)
      keys.push_back((*p.values)[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(order)]);
  } else {
    for (int row = r.firstRow; row <= r.lastRow; ++row) keys.push_back(cellAt(sheet, row, orderColumn));
  }
  const std::vector<int> rows = orderRows(keys);
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(r.rows());
  auto cells = emptyBuffer(spares, size);
  if (p.values) {
    for (int row : rows) {
      const auto first = p.values->begin() + static_cast<std::ptrdiff_t>(row) * width;
      cells->insert(cells->end(), first, first + width);
    }
  } else {
    // The sheet is read in file order and each row written to its place: reading it in the new
    // order would miss the cache on nearly every row of a large sheet.
    std::vector<std::uint32_t> place(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      place[static_cast<std::size_t>(rows[i])] = static_cast<std::uint32_t>(i);
    cells->resize(size);
    for (int row = 0; row < r.rows(); ++row) {
      Value* out = cells->data() + static_cast<std::size_t>(place[static_cast<std::size_t>(row)]) *
                                       static_cast<std::size_t>(width);
      // Built over the empty elements without reading them, which would stall on every row.
      for (int column = r.firstColumn; column <= r.lastColumn; ++column, ++out)
        std::construct_at(out, column == orderColumn ? std::move(keys[static_cast<std::size_t>(row)])
                                                     : cellAt(sheet, r.firstRow + row, column));
    }
  }
  return p.orders.emplace_back(order, std::move(cells)).second;
}

// --- the shared state -----------------------------------------------------------------------------

// One sheet file as last seen: its signature and, while it could be read, its cells.
struct SheetEntry {
  fs::path file;
  bool seen = false;
  bool present = false;
  std::uintmax_t size = 0;
  fs::file_time_type time{};
  std::shared_ptr<const SheetText> sheet;  // null while the file is missing or unreadable
  std::optional<Fault> failure;            // why it is null
  std::uint64_t version = 0;               // counts changes of what GetData would deliver
  std::vector<ParsedRange> parsed;         // ranges of `sheet` asked for, oldest first
  SpareBuffers spares;                     // buffers of the version before, for reuse

  // Drops the parsed ranges of a version that is gone; their buffers wait for reuse by the next
  // one (those of the version before that are freed).
  void retireParsed() {
    spares.clear();
    for (ParsedRange& p : parsed) {
      if (p.values) spares.push_back(std::move(p.values));
      for (auto& order : p.orders) spares.push_back(std::move(order.second));
    }
    parsed.clear();
  }

  // The values of range r, which then count as asked for last.
  ParsedRange& values(const Range& r) {
    const auto found =
        std::find_if(parsed.begin(), parsed.end(), [&](const ParsedRange& p) { return p.range == r; });
    if (found == parsed.end())
      parsed.push_back(ParsedRange{r, nullptr, {}});
    else
      std::rotate(found, found + 1, parsed.end());
    return parsed.back();
  }

  // Drops the ranges asked for longest ago until the cache is within its bounds; the one asked for
  // last always stays.
  void trim() {
    std::size_t kept = 0;
    for (const ParsedRange& p : parsed) kept += p.cachedValues();
    while (kept > kMaxCachedValues && parsed.size() > 1) {
      kept -= parsed.front().cachedValues();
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
    if (fs::exists(fs::symlink_status(folder / name, ec))) return folder / name;
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (equalIgnoringCase(p.filename().string(), name) && (!found || p < *found)) found = p;
    }
    if (!found) throw Fault(err::kFileNotFound, "Sheet not found: " + name, kSource);
    return *found;
  }

  std::shared_ptr<SheetEntry> entryFor(const fs::path& file) {
    auto& e = sheets[file];
    if (!e) {
      e = std::make_shared<SheetEntry>();
      e->file = file;
    }
    return e;
  }

  // Brings the entry up to date with its file; reads it again only when its size or time changed
  // (or it could not be read before), and counts a change only when the content differs.
  static void refresh(SheetEntry& e) {
    std::error_code ec;
    const bool present = fs::is_regular_file(e.file, ec);
    const std::uintmax_t size = present ? fs::file_size(e.file, ec) : 0;
    const fs::file_time_type time = present && !ec ? fs::last_write_time(e.file, ec) : fs::file_time_type{};
    const bool sameSignature = e.seen && present == e.present && size == e.size && time == e.time;
    if (sameSignature && (e.sheet || !present)) return;
    e.seen = true;
    e.present = present;
    e.size = size;
    e.time = time;
    try {
      SheetText text = readSheet(e.file);
      if (e.sheet && e.sheet->bytes() == text.bytes()) return;
      e.sheet = std::make_shared<const SheetText>(std::move(text));
      e.retireParsed();
      e.failure.reset();
      ++e.version;
    } catch (const Fault& f) {
      const bool hadSheet = e.sheet != nullptr;
      e.sheet.reset();
      e.parsed.clear();
      e.spares.clear();
      e.failure = f;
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
    ParsedRange& parsed = entry.values(range);
    ParsedRange::Cells cells = inOrder(*entry.sheet, parsed, order, entry.spares);
    entry.trim();  // after the cells are taken: it may drop others
    result = Table::sharing(0, range.columns() - 1, 0, range.rows() - 1, std::move(cells));
  }

 private:
  friend struct qmv::datalib::SheetLibrary::State;
  friend class qmv::datalib::SheetLibrary;

  std::weak_ptr<SheetLibrary::State> state_;
  std::uint64_t id_;
  std::optional<Connection> connection_;
  std::uint64_t queuedSerial_ = 0;  // serial of the connection whose event is waiting, or 0
};

}  // namespace

bool SheetLibrary::State::queue(SheetObject& o) {
  if (!o.connection_ || o.queuedSerial_ == o.connection_->serial) return false;
  o.queuedSerial_ = o.connection_->serial;
  pending.push_back({o.id_, o.connection_->serial});
  return true;
}

// --- the library ----------------------------------------------------------------------------------

SheetLibrary::SheetLibrary(fs::path dataFolder) : state_(std::make_shared<State>()) {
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
  for (const auto& [file, entry] : st->sheets) State::refresh(*entry);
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

}  // namespace qmv::datalib
