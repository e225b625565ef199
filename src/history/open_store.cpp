/*
 * Opens the history store an address names: PostgreSQL for a URL with one of its two schemes,
 * SQLite for any other text, taken as a file path. For PostgreSQL, openStore has
 * databaseUrlProblem check the URL, then reads the password file and hands the password over apart
 * from the URL. databaseUrlProblem returns its finding as text, empty when there is none, while
 * readSecretFile and openStore throw. shownDatabase makes the form of the address meant for
 * display.
 */
#include "history/open_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "history/sqlite_store.h"
#ifdef QMV_HAVE_LIBPQ
#include <libpq-fe.h>

#include "history/pg_store.h"
#endif

namespace qmv::history {

namespace {

constexpr const char* kHowToGivePassword =
    "give the password in ~/.pgpass, the file PGPASSFILE names, a service file, or "
    "--database-password-file FILE";

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

constexpr std::size_t kMostSecret = 4096;

}  // namespace

bool isPostgresUrl(const std::string& url) {
  return startsWith(url, "postgresql://") || startsWith(url, "postgres://");
}

std::string databaseUrlProblem(const std::string& url) {
  if (!isPostgresUrl(url)) return url.empty() ? "--database needs a file or a postgresql:// URL" : "";
#ifdef QMV_HAVE_LIBPQ
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
  if (!options) {
    std::string message = error ? error : "out of memory";
    PQfreemem(error);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // libpq's message may quote the address; say only what is wrong with it.
    return "--database is no URL libpq reads (" + message.substr(0, message.find('"')) + ")";
  }
  bool password = false;
  // libpq ends the array with an entry whose keyword is null. An empty password value counts as
  // none.
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(options);
  if (password)
    return std::string("--database holds a password, which would show in process lists and logs: ") +
           kHowToGivePassword;
  return "";
#else
  return "this build has no PostgreSQL client (libpq): --database takes an SQLite file only";
#endif
}

std::string shownDatabase(const std::string& url) {
  if (!isPostgresUrl(url)) return url;
  const std::size_t scheme = url.find("://") + 3;
  std::string shown = url;
  // user:password@ keeps the user.
  const std::size_t at = shown.find('@', scheme);
  const std::size_t slash = shown.find('/', scheme);
  // An @ behind the first slash belongs to the path or the query, not to the user part.
  if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
    const std::size_t colon = shown.find(':', scheme);
    if (colon != std::string::npos && colon < at) shown.erase(colon, at - colon);
  }
  // ...?password=...&...
  for (std::size_t p = shown.find("password="); p != std::string::npos; p = shown.find("password=", p + 1)) {
    // Only a match right after ? or & starts a parameter.
    if (p == 0 || (shown[p - 1] != '?' && shown[p - 1] != '&')) continue;
    const std::size_t end = shown.find('&', p);
    // 9 is the length of "password=". In "?password=abc&x=1", counted from the ?, p is 1 and end
    // is 13, so 13 - 1 - 9 = 3 characters are replaced.
    shown.replace(p + 9, (end == std::string::npos ? shown.size() : end) - p - 9, "***");
  }
  return shown;
}

std::string readSecretFile(const std::filesystem::path& file) {
  const std::string name = "the password file " + file.string();
  // Never waits: a FIFO or a device at the name is refused below instead of read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw std::runtime_error(name + " cannot be read (" + std::strerror(errno) + ")");
  // Closes the descriptor on every way out, the throws below included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor, not the name, so the checks hold for the very file that is read even
  // if the name is pointed elsewhere meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw std::runtime_error(name + " is not a regular file");
  if (st.st_uid != ::geteuid()) throw std::runtime_error(name + " is not owned by this program's user");
  // 077 covers all rights of group and others: 0600 gives 0 and passes, 0640 gives 040 and is
  // refused.
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw std::runtime_error(name + " has permissions " + mode +
                             ", which are too open: it must be readable by its owner only (chmod 600)");
  }
  std::string content;
  char buffer[1024];
  // Reading goes on at exactly 4096 bytes, so that a longer file is noticed, and stops soon after,
  // so that a huge one is not loaded whole.
  while (content.size() <= kMostSecret) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(name + " cannot be read (" + std::strerror(errno) + ")");
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  if (content.size() > kMostSecret) throw std::runtime_error(name + " is longer than a password");
  while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.pop_back();
  // Line ends at the close are gone by now, so a newline still found means a second line.
  if (content.empty() || content.find('\n') != std::string::npos)
    throw std::runtime_error(name + " must hold the password on one line");
  return content;
}

std::unique_ptr<Store> openStore(const DatabaseAddress& address) {
  if (!isPostgresUrl(address.url)) {
    const std::filesystem::path file = address.url;
    // A bare file name has no parent path, so there is no directory to create.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    return std::make_unique<SqliteStore>(file);
  }
  if (const std::string problem = databaseUrlProblem(address.url); !problem.empty())
    throw std::runtime_error(problem);
#ifdef QMV_HAVE_LIBPQ
  const std::string password = address.passwordFile.empty() ? "" : readSecretFile(address.passwordFile);
  return std::make_unique<PgStore>(address.url, password, kSchemaVersion, address.connectTimeoutSeconds);
#else
  // Not reached: without libpq, databaseUrlProblem refuses every PostgreSQL URL and the throw
  // above ends the call.
  return nullptr;
#endif
}

}  // namespace qmv::history
