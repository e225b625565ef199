/*
 * Keeps shift records in PostgreSQL over one connection that lives as long as the store. The
 * constructor brings the schema up step by step before any other call can run. Writing a shift
 * puts its row and its faults into one transaction, the range query reads its three sums from one
 * snapshot, and the other reads are single statements. A failed statement surfaces as PgError, and
 * an open transaction is then rolled back by PgTransaction's destructor.
 */
#include "history/pg_store.h"

#include <ctime>

namespace qmv::history {

namespace {

// Every program that migrates the plant's database takes this lock first: two panels starting at
// once migrate it once.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7362551030)";

// strftime returns the length without the terminator, here 20 characters, which fit the 32-byte
// buffer.
std::string nowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

// A column of an array parameter, in the server's text form ({1,2,NULL}); numbers only.
template <typename T, typename Get>
std::string arrayOf(const std::vector<T>& items, Get get) {
  // A length above 1 means an item already follows the brace, so the comma goes between items
  // only: 3 and an empty value give {3,NULL}, no items give {}. Nothing is quoted or escaped,
  // which is why text must not pass through here.
  std::string text = "{";
  for (const T& item : items) {
    if (text.size() > 1) text += ',';
    const PgValue v = get(item);
    text += v ? *v : "NULL";
  }
  return text + "}";
}

// Gives -1 unless the table holds exactly one row, so the constructor can refuse a database whose
// version is ambiguous.
int versionOf(PgConnection& c) {
  const PgResult r = c.exec("SELECT version FROM schema_version");
  return r.rows() == 1 ? static_cast<int>(r.integer(0, 0)) : -1;
}

}  // namespace

PgStore::PgStore(const std::string& url, const std::string& password, int upTo, int connectTimeoutSeconds)
    : c_(url, password, connectTimeoutSeconds) {
  {
    // The version table is made and seeded with 0 in a transaction of its own, under the lock, so
    // two programs starting together cannot both insert the row.
    PgTransaction t(c_);
    c_.exec(kMigrationLock);
    c_.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    if (c_.exec("SELECT 1 FROM schema_version").rows() == 0) c_.exec("INSERT INTO schema_version VALUES (0)");
    t.commit();
  }
  // One transaction per step, with the lock taken and the version read afresh each time, since
  // another program may have migrated in between. An empty database with upTo 3 runs steps 1, 2
  // and 3, and the fourth pass reads 3 and stops. A step that fails leaves the database at the
  // last committed version.
  for (;;) {
    PgTransaction t(c_);
    c_.exec(kMigrationLock);
    const int version = versionOf(c_);
    if (version < 0) throw PgError("the database holds an unknown schema version");
    if (version > kSchemaVersion)
      throw PgError("the database is of schema version " + std::to_string(version) +
                    ", newer than this program's " + std::to_string(kSchemaVersion));
    // Leaving without a commit rolls back a transaction that changed nothing, which also releases
    // the lock. A database already past upTo stays as it is.
    if (version >= upTo) break;
    c_.script(migrationStep(version + 1, Dialect::Postgres));
    // Committed together with the step's own changes, so the stored number cannot run ahead of the
    // tables.
    c_.exec("UPDATE schema_version SET version = $1", {pgValue(std::int64_t{version + 1})});
    t.commit();
  }
}

int PgStore::schemaVersion() { return versionOf(c_); }

void PgStore::storeShift(const ShiftRecord& r) {
  PgTransaction t(c_);
  // The shift's row locked by the upsert: a second writer of the same shift waits here until the
  // first has committed, then replaces it whole.
  const PgResult id = c_.exec(
      "INSERT INTO shifts (machine, date, shift, source, run_time, output, ingested, modes) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "
      "ON CONFLICT (machine, date, shift) DO UPDATE SET source = EXCLUDED.source, "
      "run_time = EXCLUDED.run_time, output = EXCLUDED.output, ingested = EXCLUDED.ingested, "
      "modes = EXCLUDED.modes "
      "RETURNING id",
      {r.key.machine, r.key.date, pgValue(std::int64_t{r.key.shift}), r.source, pgValue(r.runTime),
       pgValue(r.output), nowUtc(), pgValue(std::int64_t{r.modes})});
  // RETURNING yields the id for a new row and for an updated one alike.
  const PgValue shiftId = id.text(0, 0);
  // Runs even when the new record has no faults; otherwise those of an earlier reading would
  // remain.
  c_.exec("DELETE FROM faults WHERE shift_id = $1", {shiftId});
  if (!r.faults.empty()) {
    // All faults of the shift in one statement: a shift of hundreds of faults is one round trip.
    using F = FaultFigures;
    // unnest pairs the arrays by position, so they must be equally long and in the order of the
    // column list; all five are built from r.faults.
    c_.exec(
        "INSERT INTO faults (shift_id, mode, fault, count, duration, second) "
        "SELECT $1, * FROM unnest($2::integer[], $3::integer[], $4::double precision[], "
        "$5::double precision[], $6::double precision[])",
        {shiftId, arrayOf(r.faults, [](const F& f) { return pgValue(std::int64_t{f.mode}); }),
         arrayOf(r.faults, [](const F& f) { return pgValue(std::int64_t{f.fault}); }),
         arrayOf(r.faults, [](const F& f) { return pgValue(f.count); }),
         arrayOf(r.faults, [](const F& f) { return pgValue(f.duration); }),
         arrayOf(r.faults, [](const F& f) { return pgValue(f.second); })});
  }
  t.commit();
}

// A stored row is enough, whatever its modes say: a shift kept with no readable table counts as
// held.
bool PgStore::holdsShift(const ShiftKey& key) {
  return c_.exec("SELECT 1 FROM shifts WHERE machine = $1 AND date = $2 AND shift = $3",
                 {key.machine, key.date, pgValue(std::int64_t{key.shift})})
             .rows() > 0;
}

RangeSums PgStore::query(const RangeQuery& q) {
  RangeSums sums;
  // One snapshot: the shifts and their faults are of the same moment.
  PgTransaction t(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  const std::vector<PgValue> range{q.machine, q.from, q.to};
  // Counts only shifts in which this mode's table was read. Bit mode - 1 stands for the mode, so
  // modes 1, 2 and 3 test 1, 2 and 4; q.mode must be at least 1 for the shift to be defined.
  const PgResult shifts = c_.exec(
      "SELECT COUNT(*) FROM shifts WHERE machine = $1 AND date BETWEEN $2 AND $3 AND (modes & $4) <> 0",
      {q.machine, q.from, q.to, pgValue(std::int64_t{1} << (q.mode - 1))});
  sums.shifts = static_cast<int>(shifts.integer(0, 0));
  // MTBF and MPBF are over the run time of the shifts whose alarms were read.
  const PgResult run = c_.exec(
      "SELECT SUM(run_time), SUM(output) FROM shifts WHERE machine = $1 AND date BETWEEN $2 AND $3 "
      "AND (modes & 1) <> 0",
      range);
  // SUM over no rows is NULL, which real() turns into 0.
  sums.runTime = run.real(0, 0);
  sums.output = run.real(0, 1);
  const PgResult faults = c_.exec(
      "SELECT f.fault, SUM(f.count), SUM(f.duration), SUM(f.second) "
      "FROM shifts s JOIN faults f ON f.shift_id = s.id AND f.mode = $4 "
      "WHERE s.machine = $1 AND s.date BETWEEN $2 AND $3 GROUP BY f.fault ORDER BY f.fault",
      {q.machine, q.from, q.to, pgValue(std::int64_t{q.mode})});
  for (int row = 0; row < faults.rows(); ++row)
    sums.faults.push_back({static_cast<int>(faults.integer(row, 0)), faults.real(row, 1), faults.real(row, 2),
                           faults.real(row, 3)});
  t.commit();
  return sums;
}

// An empty machine name selects the shifts of all machines.
std::vector<ShiftKey> PgStore::shifts(const std::string& machine) {
  // Byte order, as SQLite sorts, whatever the database's locale.
  const PgResult r = c_.exec(
      "SELECT machine, date, shift FROM shifts WHERE $1 = '' OR machine = $1 "
      "ORDER BY date COLLATE \"C\", shift, machine COLLATE \"C\"",
      {machine});
  std::vector<ShiftKey> keys;
  for (int row = 0; row < r.rows(); ++row)
    keys.push_back({r.text(row, 0), r.text(row, 1), static_cast<int>(r.integer(row, 2))});
  return keys;
}

std::vector<PlantRow> PgStore::plant(const PlantQuery& q) {
  // The order is by total duration, then count, both descending. COALESCE matters for it as well
  // as for the value: PostgreSQL puts NULL first in a descending sort, so faults without a
  // duration would otherwise lead the list. The last column counts the fault rows that went into
  // each group.
  const PgResult r = c_.exec(
      "SELECT s.machine, f.fault, SUM(f.count), COALESCE(SUM(f.duration), 0), COALESCE(SUM(f.second), 0), "
      "COUNT(*) "
      "FROM shifts s JOIN faults f ON f.shift_id = s.id AND f.mode = $1 "
      "WHERE s.date BETWEEN $2 AND $3 "
      "GROUP BY s.machine, f.fault "
      "ORDER BY 4 DESC, 3 DESC, s.machine COLLATE \"C\", f.fault",
      {pgValue(std::int64_t{q.mode}), q.from, q.to});
  std::vector<PlantRow> rows;
  for (int row = 0; row < r.rows(); ++row)
    rows.push_back({r.text(row, 0), static_cast<int>(r.integer(row, 1)), r.real(row, 2), r.real(row, 3),
                    r.real(row, 4), static_cast<int>(r.integer(row, 5))});
  return rows;
}

}  // namespace qmv::history
