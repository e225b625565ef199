#pragma once
// Where the history is kept, by one address: a path names an SQLite file (a panel project's
// drive_d/history.sqlite by default), postgresql://... (or postgres://) a PostgreSQL database as libpq
// reads the URL (host, port, user, database, sslmode and the rest). A password never travels in the
// address: libpq finds it in ~/.pgpass, PGPASSFILE or a service file, or a file of the user's named
// apart (passwordFile) holds it.

#include <filesystem>
#include <memory>
#include <string>

#include "history/store.h"

namespace qmv::history {

bool isPostgresUrl(const std::string& url);

// Why the address is refused (it holds a password, or libpq cannot read it); empty when it is fine.
std::string databaseUrlProblem(const std::string& url);

// The address for a message: a URL without its user's password and without a password parameter;
// libpq's key=value text is shown with its values of secrets left out.
std::string shownDatabase(const std::string& url);

// The secret of a file that only its owner may read (as ssh keeps a key): a regular file owned by
// this process's user, with no permission for group or others, of one line. std::runtime_error
// telling what is wrong otherwise.
std::string readSecretFile(const std::filesystem::path& file);

struct DatabaseAddress {
  std::string url;                     // a path or postgresql://...
  std::filesystem::path passwordFile;  // empty: libpq's own ways
  int connectTimeoutSeconds = 10;      // unless the URL says
};

// Opens the store at the address (an SQLite file is created with its folder). Throws the engine's
// error, or std::runtime_error for a password file that is refused or a build without libpq.
std::unique_ptr<Store> openStore(const DatabaseAddress& address);

}  // namespace qmv::history
