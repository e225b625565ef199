#include "history/sqlite_store.h"

#include <array>
#include <ctime>

#include "platform/files.h"

namespace qmv::history {

namespace {

// Each step takes the schema from the version before it to its own. Steps are never edited once
// released: a file of any earlier version must arrive at the same schema as a new one.
constexpr std::array<const char*, kSchemaVersion> kMigrations = {
    // 1: the shifts and their faults.
    R"sql(
CREATE TABLE shifts (
  id       INTEGER PRIMARY KEY,
  machine  TEXT    NOT NULL,
  date     TEXT    NOT NULL,
  shift    INTEGER NOT NULL,
  source   TEXT    NOT NULL,
  run_time REAL,
  output   REAL,
  ingested TEXT    NOT NULL,
  UNIQUE (machine, date, shift)
);
CREATE TABLE faults (
  shift_id INTEGER NOT NULL REFERENCES shifts (id) ON DELETE CASCADE,
  mode     INTEGER NOT NULL CHECK (mode BETWEEN 1 AND 3),
  fault    INTEGER NOT NULL,
  count    REAL    NOT NULL,
  duration REAL,
  second   REAL,
  PRIMARY KEY (shift_id, mode, fault)
) WITHOUT ROWID;
)sql",
    // 2: which tables of a shift were read (a shift of version 1 had all three), and the rows as
    // one view for whoever reads the file with other tools.
    R"sql(
ALTER TABLE shifts ADD COLUMN modes INTEGER NOT NULL DEFAULT 7;
CREATE VIEW fault_rows AS
  SELECT s.machine, s.date, s.shift, f.mode, f.fault, f.count, f.duration, f.second, s.run_time, s.output
  FROM faults f JOIN shifts s ON s.id = f.shift_id;
)sql",
};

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

SqliteStore::SqliteStore(const std::filesystem::path& file, int upTo) : db_(file.string()) {
  db_.exec("PRAGMA foreign_keys = ON");
  // WAL lets a reader (a query) run beside the writer; FULL makes each commit durable.
  db_.exec("PRAGMA journal_mode = WAL");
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
    db_.exec(kMigrations[static_cast<std::size_t>(version)]);
    db_.prepare("UPDATE schema_version SET version = ?").bind(1, std::int64_t{version + 1}).run();
    t.commit();
  }
  if (const int version = schemaVersion(); version > kSchemaVersion)
    throw SqliteError(file.string() + " is of schema version " + std::to_string(version) +
                      ", newer than this program's " + std::to_string(kSchemaVersion));
}

int SqliteStore::schemaVersion() {
  Statement s = db_.prepare("SELECT version FROM schema_version");
  if (!s.step()) return -1;
  return static_cast<int>(s.integer(0));
}

void SqliteStore::storeShift(const ShiftRecord& r) {
  Transaction t(db_);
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
  t.commit();
}

bool SqliteStore::holdsShift(const ShiftKey& key) {
  Statement s = db_.prepare("SELECT 1 FROM shifts WHERE machine = ? AND date = ? AND shift = ?");
  s.bind(1, key.machine).bind(2, key.date).bind(3, std::int64_t{key.shift});
  return s.step();
}

RangeSums SqliteStore::query(const RangeQuery& q) {
  RangeSums sums;
  // One read transaction: the shifts and their faults are of the same moment.
  db_.exec("BEGIN");
  try {
    const std::int64_t bit = std::int64_t{1} << (q.mode - 1);
    Statement shifts = db_.prepare(
        "SELECT COUNT(*) FROM shifts "
        "WHERE machine = ? AND date BETWEEN ? AND ? AND modes & ?");
    shifts.bind(1, q.machine).bind(2, q.from).bind(3, q.to).bind(4, bit);
    shifts.step();
    sums.shifts = static_cast<int>(shifts.integer(0));
    // MTBF and MPBF are over the run time of the shifts whose alarms were read.
    Statement run = db_.prepare(
        "SELECT TOTAL(run_time), TOTAL(output) FROM shifts WHERE machine = ? AND date BETWEEN ? AND ? "
        "AND modes & 1");
    run.bind(1, q.machine).bind(2, q.from).bind(3, q.to);
    run.step();
    sums.runTime = run.real(0);
    sums.output = run.real(1);
    Statement faults = db_.prepare(
        "SELECT f.fault, TOTAL(f.count), TOTAL(f.duration), TOTAL(f.second) "
        "FROM shifts s JOIN faults f ON f.shift_id = s.id AND f.mode = ? "
        "WHERE s.machine = ? AND s.date BETWEEN ? AND ? GROUP BY f.fault ORDER BY f.fault");
    faults.bind(1, std::int64_t{q.mode}).bind(2, q.machine).bind(3, q.from).bind(4, q.to);
    while (faults.step())
      sums.faults.push_back(
          {static_cast<int>(faults.integer(0)), faults.real(1), faults.real(2), faults.real(3)});
  } catch (...) {
    db_.exec("ROLLBACK");
    throw;
  }
  db_.exec("COMMIT");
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
