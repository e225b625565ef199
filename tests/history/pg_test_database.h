#pragma once
// A database of its own for a test, on the test server that ctest starts for the history's tests
// (tests/support/pg_server.sh, its state folder in the build tree), dropped at the end.

#include <memory>
#include <string>

namespace qmv::history::test {

class PgTestDatabase {
 public:
  // None, with `why` saying so, when no test server runs.
  static std::unique_ptr<PgTestDatabase> create(std::string& why);
  ~PgTestDatabase();

  // Over the server's Unix socket, without a password.
  const std::string& url() const { return url_; }
  // Over 127.0.0.1, which asks for the password.
  std::string tcpUrl() const;
  // The superuser's password, as the server's state folder holds it.
  std::string password() const;
  // Drops every other connection to the database (the server going away, for a client).
  void dropConnections() const;

 private:
  PgTestDatabase(std::string state, std::string serverUrl, std::string name);
  std::string state_, serverUrl_, name_, url_;
};

}  // namespace qmv::history::test
