#include "pg_test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "history/postgres.h"

namespace qmv::history::test {

namespace {

std::string firstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// postgresql://qmv@/postgres?host=...&port=... with another database.
std::string withDatabase(const std::string& url, const std::string& name) {
  const std::size_t slash = url.find('/', url.find('@'));
  const std::size_t query = url.find('?', slash);
  return url.substr(0, slash + 1) + name + url.substr(query);
}

std::string param(const std::string& url, const std::string& key) {
  const std::size_t at = url.find(key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 1;
  return url.substr(from, url.find('&', from) - from);
}

}  // namespace

std::unique_ptr<PgTestDatabase> PgTestDatabase::create(std::string& why) {
  // The server's state folder in the build tree; QMV_TEST_PG names another.
  const char* given = std::getenv("QMV_TEST_PG");
  const std::string state = given && *given ? given : QMV_TEST_PG;
  const std::string url = firstLine(state + "/url");
  if (url.empty()) {
    why = "no PostgreSQL test server in " + state +
          " (ctest starts it when PostgreSQL is installed: apt-get install postgresql)";
    return nullptr;
  }
  static std::atomic<int> made{0};
  const std::string name = "qmv_test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
  PgConnection admin(url, "");
  admin.exec("CREATE DATABASE " + name);  // a name of digits and letters made here
  return std::unique_ptr<PgTestDatabase>(new PgTestDatabase(state, url, name));
}

PgTestDatabase::PgTestDatabase(std::string state, std::string serverUrl, std::string name)
    : state_(std::move(state)),
      serverUrl_(std::move(serverUrl)),
      name_(std::move(name)),
      url_(withDatabase(serverUrl_, name_)) {}

PgTestDatabase::~PgTestDatabase() {
  try {
    PgConnection admin(serverUrl_, "");
    admin.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (...) {
    // The server's folder goes with the server.
  }
}

std::string PgTestDatabase::tcpUrl() const {
  return "postgresql://qmv@127.0.0.1:" + param(serverUrl_, "port") + "/" + name_;
}

std::string PgTestDatabase::password() const { return firstLine(state_ + "/password"); }

void PgTestDatabase::dropConnections() const {
  PgConnection admin(serverUrl_, "");
  admin.exec(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 AND pid <> pg_backend_pid()",
      {name_});
}

}  // namespace qmv::history::test
