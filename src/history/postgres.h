#pragma once
// A thin face of libpq: a connection and the results of statements whose values travel as
// parameters only ($1, $2, ... with PQexecParams, in text form), never inside the SQL. Every
// failure throws PgError with the server's or libpq's own message.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qmv::history {

class PgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A parameter: text as the server reads it, or NULL.
using PgValue = std::optional<std::string>;
PgValue pgValue(std::int64_t value);
PgValue pgValue(double value);
PgValue pgValue(const std::optional<double>& value);
inline PgValue pgValue(const std::string& value) { return value; }

class PgResult {
 public:
  explicit PgResult(pg_result* result);
  int rows() const;
  bool isNull(int row, int column) const;
  std::string text(int row, int column) const;
  std::int64_t integer(int row, int column) const;
  double real(int row, int column) const;
  std::optional<double> optionalReal(int row, int column) const;

 private:
  std::shared_ptr<pg_result> result_;
};

class PgConnection {
 public:
  // `url` as libpq takes it (postgresql://...); `password`, when not empty, besides it (never in the
  // URL, so that it shows in no message). Waits at most `connectTimeoutSeconds` for the server unless
  // the URL says otherwise.
  PgConnection(const std::string& url, const std::string& password, int connectTimeoutSeconds = 10);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  PgResult exec(const std::string& sql, const std::vector<PgValue>& params = {});
  // Several statements of the program's own, without parameters (a step of the schema).
  void script(const std::string& sql);
  // Whether the connection still stands (after a failure: the server or the network is gone).
  bool ok() const;

 private:
  PgResult checked(pg_result* raw);
  pg_conn* conn_ = nullptr;
};

// BEGIN, and a rollback on destruction unless commit() ran.
class PgTransaction {
 public:
  explicit PgTransaction(PgConnection& c, const std::string& begin = "BEGIN");
  ~PgTransaction();
  PgTransaction(const PgTransaction&) = delete;
  PgTransaction& operator=(const PgTransaction&) = delete;
  void commit();

 private:
  PgConnection& c_;
  bool done_ = false;
};

}  // namespace qmv::history
