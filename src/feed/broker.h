#pragma once
// Where the live feed goes: the broker's URL and the credentials it is logged in with.

#include <filesystem>
#include <optional>
#include <string>

namespace qmv::feed {

struct BrokerAddress {
  bool tls = false;
  std::string host;
  int port = 0;
  std::string url;  // as given, for messages
  // The address as the MQTT client library takes it ("tcp://host:port", "ssl://host:port").
  std::string clientUri() const;
};

// "mqtt://host[:port]" (1883 by default) or "mqtts://host[:port]" (TLS, 8883); an IPv6 address in
// brackets. None, with `error` saying why, for anything else (a path, a user in the URL, a port
// out of range): the credentials come from a file, never from the command line.
std::optional<BrokerAddress> parseBrokerUrl(const std::string& url, std::string& error);

struct Credentials {
  std::string user;
  std::string password;
};

// The user (first line) and password (second line) in `file`. Refused, with `error` saying why and
// never holding the password, when the file cannot be read, is no regular file (a FIFO is refused,
// never waited on), is not the panel user's own, may be read by others, or has no user.
std::optional<Credentials> readCredentialsFile(const std::filesystem::path& file, std::string& error);

}  // namespace qmv::feed
