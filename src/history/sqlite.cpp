/*
 * Wraps SQLite's C handles in objects that release them on destruction and turns failing result
 * codes into SqliteError. A Database opens the file and hands out Statements, which are bound,
 * stepped and read column by column. A Transaction runs its BEGIN, COMMIT and ROLLBACK through the
 * same Database, so it covers whatever that connection executes in between.
 */
#include "history/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace qmv::history {

namespace {

// The message is that of the connection's latest call, so call this before anything else uses the
// connection.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw SqliteError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Database::Database(const std::string& file) {
  const int rc = sqlite3_open_v2(file.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails. The message belongs to it and is
    // copied before the close, which has to happen here because a throwing constructor gets no
    // destructor call.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("cannot open " + file + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another writer (a panel ingesting while the tool back-fills) is waited for, not failed.
  sqlite3_busy_timeout(db_, 5000);
}

// With close_v2, a Statement that outlives its Database keeps the connection open until it is
// finalized.
Database::~Database() { sqlite3_close_v2(db_); }

// Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517 or 0x205,
// masks to 5, SQLITE_BUSY.
bool SqliteError::busy() const { return (code_ & 0xFF) == SQLITE_BUSY; }

void Database::exec(const std::string& sql) {
  char* message = nullptr;
  if (const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message); rc != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw SqliteError(text, rc);
  }
}

Statement Database::prepare(const std::string& sql) { return Statement(db_, sql); }

std::int64_t Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    fail(db, "cannot prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source is left with a null statement, which its destructor finalizes as a no-op.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

void Statement::check(int rc, const char* what) {
  if (rc != SQLITE_OK) fail(db_, what);
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value), "cannot bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(sqlite3_bind_double(stmt_, index, value), "cannot bind");
  return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be bound.
  check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
        "cannot bind");
  return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
  if (value) return bind(index, *value);
  check(sqlite3_bind_null(stmt_, index), "cannot bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "statement failed");
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old values; clearing makes each parameter NULL until it is bound
  // again.
  sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }
std::optional<double> Statement::optionalReal(int column) const {
  if (isNull(column)) return std::nullopt;
  return real(column);
}
std::string Statement::text(int column) const {
  // Fetched before the byte count, since this call may convert the value and change its length.
  // NULL gives an empty string.
  const auto* p = sqlite3_column_text(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

// If BEGIN throws, the destructor never runs, so no transaction already open is rolled back.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.exec("ROLLBACK");
  } catch (const SqliteError&) {
    // A failed statement may have rolled back already; nothing is left to undo.
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
  done_ = true;
}

}  // namespace qmv::history
