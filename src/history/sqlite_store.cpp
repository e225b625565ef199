#include "history/sqlite_store.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <exception>
#include <thread>

#include "platform/files.h"

namespace qmv::history {

namespace {

std::string nowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

}  // namespace

std::filesystem::path projectHistoryFile(const std::filesystem::path& project) {
  return Files::confined(project / "drive_d" / "history.sqlite", {project});
}

namespace {

// Switching a new file to WAL needs it alone, and fails at once rather than waiting like every
// other lock when another program (or the panel's sender) opens the file at that moment: it is
// tried again for as long as a lock is waited for.
void switchToWal(Database& db) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    try {
      db.exec("PRAGMA journal_mode = WAL");
      return;
    } catch (const SqliteError& e) {
      if (!e.busy() || std::chrono::steady_clock::now() >= until) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file, int upTo) : file_(file), db_(file.string()) {
  db_.exec("PRAGMA foreign_keys = ON");
  // WAL lets a reader (a query) run beside the writer; FULL makes each commit durable.
  switchToWal(db_);
  db_.exec("PRAGMA synchronous = FULL");
  {
    Transaction t(db_);
    db_.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    Statement count = db_.prepare("SELECT COUNT(*) FROM schema_version");
    count.step();
    if (count.integer(0) == 0) db_.exec("INSERT INTO schema_version VALUES (0)");
    t.commit();
  }
  for (int version = schemaVersion(); version < upTo; version = schemaVersion()) {
    if (version < 0) throw SqliteError(file.string() + " holds an unknown schema version");
    Transaction t(db_);
    // Another program may have taken the step while this one waited for the lock.
    if (schemaVersion() != version) continue;
    db_.exec(migrationStep(version + 1, Dialect::Sqlite));
    db_.prepare("UPDATE schema_version SET version = ?").bind(1, std::int64_t{version + 1}).run();
    t.commit();
  }
  if (const int version = schemaVersion(); version > kSchemaVersion)
    throw SqliteError(file.string() + " is of schema version " + std::to_string(version) +
                      ", newer than this program's " + std::to_string(kSchemaVersion));
}

void SqliteStore::checkpoint() { db_.exec("PRAGMA wal_checkpoint(TRUNCATE)"); }

int SqliteStore::schemaVersion() {
  Statement s = db_.prepare("SELECT version FROM schema_version");
  if (!s.step()) return -1;
  return static_cast<int>(s.integer(0));
}

void SqliteStore::storeShift(const ShiftRecord& r) {
  Transaction t(db_);
  write(r);
  t.commit();
}

void SqliteStore::storeAndQueue(const ShiftRecord& r) {
  Transaction t(db_);
  write(r);
  db_.prepare(
         "INSERT INTO outbox (machine, date, shift, queued) VALUES (?, ?, ?, 1) "
         "ON CONFLICT (machine, date, shift) DO UPDATE SET queued = queued + 1")
      .bind(1, r.key.machine)
      .bind(2, r.key.date)
      .bind(3, std::int64_t{r.key.shift})
      .run();
  t.commit();
}

std::vector<QueuedShift> SqliteStore::queued() {
  Statement s = db_.prepare(
      "SELECT o.machine, o.date, o.shift, o.queued FROM outbox o "
      "JOIN shifts s ON s.machine = o.machine AND s.date = o.date AND s.shift = o.shift "
      "ORDER BY s.id");
  std::vector<QueuedShift> waiting;
  while (s.step()) waiting.push_back({{s.text(0), s.text(1), static_cast<int>(s.integer(2))}, s.integer(3)});
  return waiting;
}

void SqliteStore::unqueue(const QueuedShift& sent) {
  db_.prepare("DELETE FROM outbox WHERE machine = ? AND date = ? AND shift = ? AND queued = ?")
      .bind(1, sent.key.machine)
      .bind(2, sent.key.date)
      .bind(3, std::int64_t{sent.key.shift})
      .bind(4, sent.queued)
      .run();
}

std::optional<ShiftRecord> SqliteStore::load(const ShiftKey& key) {
  Transaction t(db_);
  Statement s = db_.prepare(
      "SELECT id, source, run_time, output, modes FROM shifts WHERE machine = ? AND date = ? AND shift = ?");
  s.bind(1, key.machine).bind(2, key.date).bind(3, std::int64_t{key.shift});
  if (!s.step()) return std::nullopt;
  ShiftRecord r;
  r.key = key;
  r.source = s.text(1);
  r.runTime = s.optionalReal(2);
  r.output = s.optionalReal(3);
  r.modes = static_cast<unsigned>(s.integer(4));
  Statement f = db_.prepare(
      "SELECT mode, fault, count, duration, second FROM faults WHERE shift_id = ? ORDER BY mode, fault");
  f.bind(1, s.integer(0));
  while (f.step())
    r.faults.push_back({static_cast<int>(f.integer(0)), static_cast<int>(f.integer(1)), f.real(2),
                        f.optionalReal(3), f.optionalReal(4)});
  t.commit();
  return r;
}

std::vector<PlantRow> SqliteStore::plant(const PlantQuery& q) {
  Statement s = db_.prepare(
      "SELECT s.machine, f.fault, TOTAL(f.count), TOTAL(f.duration), TOTAL(f.second), COUNT(*) "
      "FROM shifts s JOIN faults f ON f.shift_id = s.id AND f.mode = ? "
      "WHERE s.date BETWEEN ? AND ? "
      "GROUP BY s.machine, f.fault "
      "ORDER BY 4 DESC, 3 DESC, s.machine, f.fault");
  s.bind(1, std::int64_t{q.mode}).bind(2, q.from).bind(3, q.to);
  std::vector<PlantRow> rows;
  while (s.step())
    rows.push_back({s.text(0), static_cast<int>(s.integer(1)), s.real(2), s.real(3), s.real(4),
                    static_cast<int>(s.integer(5))});
  return rows;
}

void SqliteStore::write(const ShiftRecord& r) {
  // Replacing the shift drops its old faults with it (ON DELETE CASCADE).
  db_.prepare("DELETE FROM shifts WHERE machine = ? AND date = ? AND shift = ?")
      .bind(1, r.key.machine)
      .bind(2, r.key.date)
      .bind(3, std::int64_t{r.key.shift})
      .run();
  db_.prepare(
         "INSERT INTO shifts (machine, date, shift, source, run_time, output, ingested, modes) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, r.key.machine)
      .bind(2, r.key.date)
      .bind(3, std::int64_t{r.key.shift})
      .bind(4, r.source)
      .bind(5, r.runTime)
      .bind(6, r.output)
      .bind(7, nowUtc())
      .bind(8, std::int64_t{r.modes})
      .run();
  const std::int64_t id = db_.lastInsertRowid();
  Statement fault = db_.prepare(
      "INSERT INTO faults (shift_id, mode, fault, count, duration, second) VALUES (?, ?, ?, ?, ?, ?)");
  for (const FaultFigures& f : r.faults) {
    fault.bind(1, id)
        .bind(2, std::int64_t{f.mode})
        .bind(3, std::int64_t{f.fault})
        .bind(4, f.count)
        .bind(5, f.duration)
        .bind(6, f.second)
        .run();
    fault.reset();
  }
}

bool SqliteStore::holdsShift(const ShiftKey& key) {
  Statement s = db_.prepare("SELECT 1 FROM shifts WHERE machine = ? AND date = ? AND shift = ?");
  s.bind(1, key.machine).bind(2, key.date).bind(3, std::int64_t{key.shift});
  return s.step();
}

namespace {

// The sums of one stretch of days, in one read transaction: the shifts and their faults are of the
// same moment.
RangeSums sumsOf(Database& db, const RangeQuery& q) {
  RangeSums sums;
  db.exec("BEGIN");
  try {
    Statement shifts =
        db.prepare("SELECT COUNT(*) FROM shifts WHERE machine = ? AND date BETWEEN ? AND ? AND modes & ?");
    shifts.bind(1, q.machine).bind(2, q.from).bind(3, q.to).bind(4, std::int64_t{1} << (q.mode - 1));
    shifts.step();
    sums.shifts = static_cast<int>(shifts.integer(0));
    // MTBF and MPBF are over the run time of the shifts whose alarms were read.
    Statement run = db.prepare(
        "SELECT TOTAL(run_time), TOTAL(output) FROM shifts WHERE machine = ? AND date BETWEEN ? AND ? "
        "AND modes & 1");
    run.bind(1, q.machine).bind(2, q.from).bind(3, q.to);
    run.step();
    sums.runTime = run.real(0);
    sums.output = run.real(1);
    // Summed here rather than by GROUP BY, which sorts every row of the range first: by fault
    // number in a table that grows as numbers come (they are small and dense).
    Statement faults = db.prepare(
        "SELECT f.fault, f.count, f.duration, f.second "
        "FROM shifts s JOIN faults f ON f.shift_id = s.id AND f.mode = ? "
        "WHERE s.machine = ? AND s.date BETWEEN ? AND ?");
    faults.bind(1, std::int64_t{q.mode}).bind(2, q.machine).bind(3, q.from).bind(4, q.to);
    std::vector<FaultSums> byNumber;
    while (faults.step()) {
      const std::int64_t number = faults.integer(0);
      FaultSums* sum = nullptr;
      if (number >= 0 && number < 65536) {
        if (static_cast<std::size_t>(number) >= byNumber.size())
          byNumber.resize(static_cast<std::size_t>(number) + 1, FaultSums{-1});
        sum = &byNumber[static_cast<std::size_t>(number)];
      } else {
        // A number no sheet of the control has: kept apart, looked for among few.
        auto it = std::find_if(sums.faults.begin(), sums.faults.end(),
                               [&](const FaultSums& f) { return f.fault == number; });
        sum = it != sums.faults.end() ? &*it : &sums.faults.emplace_back(FaultSums{static_cast<int>(number)});
      }
      if (sum->fault < 0) sum->fault = static_cast<int>(number);
      sum->count += faults.real(1);
      sum->duration += faults.real(2);
      sum->second += faults.real(3);
    }
    for (const FaultSums& f : byNumber)
      if (f.fault >= 0) sums.faults.push_back(f);
  } catch (...) {
    db.exec("ROLLBACK");
    throw;
  }
  db.exec("COMMIT");
  return sums;
}

void add(RangeSums& into, const RangeSums& part) {
  into.shifts += part.shifts;
  into.runTime += part.runTime;
  into.output += part.output;
  into.faults.insert(into.faults.end(), part.faults.begin(), part.faults.end());
}

// Fault by fault, each number once.
void merge(std::vector<FaultSums>& faults) {
  std::sort(faults.begin(), faults.end(),
            [](const FaultSums& a, const FaultSums& b) { return a.fault < b.fault; });
  std::vector<FaultSums> merged;
  for (const FaultSums& f : faults) {
    if (!merged.empty() && merged.back().fault == f.fault) {
      merged.back().count += f.count;
      merged.back().duration += f.duration;
      merged.back().second += f.second;
    } else {
      merged.push_back(f);
    }
  }
  faults = std::move(merged);
}

// Below twice this many days a range is summed at once; above it in stretches read side by side,
// at most one per core.
constexpr std::size_t kDaysPerStretch = 45;
constexpr std::size_t kMostStretches = 8;

}  // namespace

RangeSums SqliteStore::query(const RangeQuery& q) {
  std::vector<std::string> days;
  {
    Statement s = db_.prepare(
        "SELECT DISTINCT date FROM shifts WHERE machine = ? AND date BETWEEN ? AND ? ORDER BY date");
    s.bind(1, q.machine).bind(2, q.from).bind(3, q.to);
    while (s.step()) days.push_back(s.text(0));
  }
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t stretches = std::min({kMostStretches, cores, days.size() / kDaysPerStretch});
  RangeSums sums;
  if (stretches <= 1) {
    sums = sumsOf(db_, q);
  } else {
    // Each stretch of days on a connection of its own (WAL lets readers run side by side). A
    // stretch is one snapshot: a shift stored meanwhile counts whole or not at all.
    std::vector<RangeQuery> parts;
    for (std::size_t k = 0; k < stretches; ++k) {
      RangeQuery part = q;
      part.from = k == 0 ? q.from : days[k * days.size() / stretches];
      part.to = k + 1 == stretches ? q.to : days[(k + 1) * days.size() / stretches - 1];
      parts.push_back(part);
    }
    std::vector<RangeSums> results(stretches);
    std::vector<std::exception_ptr> failures(stretches);
    {
      std::vector<std::jthread> readers;
      for (std::size_t k = 1; k < stretches; ++k)
        readers.emplace_back([&, k] {
          try {
            Database db(file_.string());
            results[k] = sumsOf(db, parts[k]);
          } catch (...) {
            failures[k] = std::current_exception();
          }
        });
      try {
        results[0] = sumsOf(db_, parts[0]);
      } catch (...) {
        failures[0] = std::current_exception();
      }
    }
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
    for (const RangeSums& part : results) add(sums, part);
  }
  merge(sums.faults);
  return sums;
}

std::vector<ShiftKey> SqliteStore::shifts(const std::string& machine) {
  Statement s = db_.prepare(
      "SELECT machine, date, shift FROM shifts WHERE ? = '' OR machine = ? ORDER BY date, shift, machine");
  s.bind(1, machine).bind(2, machine);
  std::vector<ShiftKey> keys;
  while (s.step()) keys.push_back({s.text(0), s.text(1), static_cast<int>(s.integer(2))});
  return keys;
}

}  // namespace qmv::history
