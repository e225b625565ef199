#include "history/postgres.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

namespace qmv::history {

namespace {

// libpq's messages run over lines ("...failed: ...\n\tIs the server running...?\n"); a log line
// is one.
std::string trimmed(const char* message) {
  std::string text;
  for (const char* c = message ? message : ""; *c; ++c) {
    if (*c == '\n' || *c == '\t') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += *c;
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

PgValue pgValue(std::int64_t value) { return std::to_string(value); }

PgValue pgValue(double value) {
  // The shortest text that reads back as the same double.
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

PgValue pgValue(const std::optional<double>& value) { return value ? pgValue(*value) : PgValue{}; }

PgResult::PgResult(pg_result* result) : result_(result, PQclear) {}

int PgResult::rows() const { return PQntuples(result_.get()); }

bool PgResult::isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }

std::string PgResult::text(int row, int column) const {
  return std::string(PQgetvalue(result_.get(), row, column),
                     static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

std::int64_t PgResult::integer(int row, int column) const {
  return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
}

double PgResult::real(int row, int column) const {
  return isNull(row, column) ? 0.0 : std::strtod(PQgetvalue(result_.get(), row, column), nullptr);
}

std::optional<double> PgResult::optionalReal(int row, int column) const {
  if (isNull(row, column)) return std::nullopt;
  return real(row, column);
}

PgConnection::PgConnection(const std::string& url, const std::string& password, int connectTimeoutSeconds) {
  // Later keywords win over the URL's, earlier ones give way to it: the timeout is a default, the
  // password (from a file of the user's) is added to whatever the URL names.
  const std::string timeout = std::to_string(connectTimeoutSeconds);
  std::vector<const char*> keys{"connect_timeout", "dbname"};
  std::vector<const char*> values{timeout.c_str(), url.c_str()};
  if (!password.empty()) {
    keys.push_back("password");
    values.push_back(password.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
  if (!conn_) throw PgError("out of memory for a database connection");
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = trimmed(PQerrorMessage(conn_));
    PQfinish(conn_);
    conn_ = nullptr;
    throw PgError(message);
  }
  // Warnings the server sends (a notice for IF NOT EXISTS) are no failures and no business of the
  // panel's log.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
  if (conn_) PQfinish(conn_);
}

bool PgConnection::ok() const { return PQstatus(conn_) == CONNECTION_OK; }

PgResult PgConnection::exec(const std::string& sql, const std::vector<PgValue>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const PgValue& p : params) values.push_back(p ? p->c_str() : nullptr);
  pg_result* raw = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                nullptr, nullptr, 0);
  return checked(raw);
}

void PgConnection::script(const std::string& sql) { checked(PQexec(conn_, sql.c_str())); }

PgResult PgConnection::checked(pg_result* raw) {
  if (!raw) throw PgError(trimmed(PQerrorMessage(conn_)));
  PgResult result(raw);
  const ExecStatusType status = PQresultStatus(raw);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* message = PQresultErrorMessage(raw);
    throw PgError(trimmed(message && *message ? message : PQerrorMessage(conn_)));
  }
  return result;
}

PgTransaction::PgTransaction(PgConnection& c, const std::string& begin) : c_(c) { c_.exec(begin); }

PgTransaction::~PgTransaction() {
  if (!done_ && c_.ok()) {
    try {
      c_.exec("ROLLBACK");
    } catch (...) {
      // The connection is gone; the server rolls back by itself.
    }
  }
}

void PgTransaction::commit() {
  c_.exec("COMMIT");
  done_ = true;
}

}  // namespace qmv::history
