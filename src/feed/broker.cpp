/*
 * Turns the broker's URL and a credentials file into checked values for the feed's connection.
 * Both readers work alike: the first check that fails writes its reason to `error` and returns
 * nothing, while success leaves `error` untouched. The credentials file is opened once, and every
 * check and read after that goes through the same descriptor.
 */
#include "feed/broker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qmv::feed {

namespace {

constexpr std::size_t kMaxCredentialsFile = 4096;

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (const char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::string withoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

}  // namespace

std::string BrokerAddress::clientUri() const {
  const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return (tls ? "ssl://" : "tcp://") + name + ":" + std::to_string(port);
}

std::optional<BrokerAddress> parseBrokerUrl(const std::string& url, std::string& error) {
  BrokerAddress a;
  a.url = url;
  std::string rest;
  if (url.rfind("mqtt://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("mqtts://", 0) == 0) {
    a.tls = true;
    rest = url.substr(8);
  } else {
    error = "--mqtt takes mqtt://HOST[:PORT] or mqtts://HOST[:PORT], not " + url;
    return std::nullopt;
  }
  // One closing slash is tolerated; anything more of a path stays in the host or the port and
  // fails the checks below.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // The message leaves the URL out, unlike the others, since it may hold a password.
  if (rest.find('@') != std::string::npos) {
    error = "--mqtt takes no user or password in the URL (--mqtt-credentials FILE holds them)";
    return std::nullopt;
  }
  std::string port;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) {
      error = "--mqtt: an IPv6 address without its closing bracket: " + url;
      return std::nullopt;
    }
    a.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty() && after[0] != ':') {
      error = "--mqtt: no port after the address in " + url;
      return std::nullopt;
    }
    if (!after.empty()) port = after.substr(1);
    // A colon with no port after it must not pass for the default port, so "x" stands in and fails
    // the digit check.
    if (after == ":") port = "x";
  } else {
    const std::size_t colon = rest.find(':');
    a.host = rest.substr(0, colon);
    if (colon != std::string::npos) port = rest.substr(colon + 1), port = port.empty() ? "x" : port;
  }
  if (a.host.empty() || a.host.find_first_of("/?# ") != std::string::npos) {
    error = "--mqtt needs a host (mqtt://HOST[:PORT]), not " + url;
    return std::nullopt;
  }
  a.port = a.tls ? 8883 : 1883;
  if (!port.empty()) {
    // Digits and length are checked before std::stoi, which therefore sees at most 99999 and
    // cannot throw.
    if (!allDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535) {
      error = "--mqtt: the port must be 1 to 65535 in " + url;
      return std::nullopt;
    }
    a.port = std::stoi(port);
  }
  return a;
}

std::optional<Credentials> readCredentialsFile(const std::filesystem::path& file, std::string& error) {
  const std::string name = "the credentials file " + file.string();
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the file type
  // check can refuse it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = name + " cannot be read (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asked of the descriptor, not the path, so the answers hold for the file that is read even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = name + " is not a regular file";
    return std::nullopt;
  }
  // As with a private key: a password that others may read is no secret any more.
  if (st.st_uid != ::geteuid()) {
    error = name + " is not owned by the panel's user";
    return std::nullopt;
  }
  // Any right for group or others refuses the file: 0640 leaves 040 and fails, 0600 leaves 0 and
  // passes.
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = name + " has permissions " + mode +
            ", which are too open: it must be readable by the panel's user only (chmod 600)";
    return std::nullopt;
  }
  std::string content;
  char buffer[1024];
  // Reading goes on at exactly the limit, to learn whether more follows, and stops once past it,
  // so content never exceeds 4096 + 1024 bytes.
  while (content.size() <= kMaxCredentialsFile) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = name + " cannot be read (" + std::strerror(errno) + ")";
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  if (content.size() > kMaxCredentialsFile) {
    error = name + " is longer than a user and a password";
    return std::nullopt;
  }
  // A UTF-8 byte order mark would otherwise become part of the user.
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  Credentials c;
  const std::size_t first = content.find('\n');
  c.user = withoutLineEnd(content.substr(0, first));
  // Without a second line the password stays empty, which is accepted; only a missing user is an
  // error.
  if (first != std::string::npos) {
    const std::size_t second = content.find('\n', first + 1);
    // Blanks may belong to a password: only the line's end is taken off.
    c.password = content.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    if (!c.password.empty() && c.password.back() == '\r') c.password.pop_back();
  }
  if (c.user.empty()) {
    error = name + " holds no user (the first line: the user, the second: the password)";
    return std::nullopt;
  }
  return c;
}

}  // namespace qmv::feed
