/*
 * Checks the two inputs of a broker connection: the URL, parsed into host, port, TLS flag and
 * client URI, and the credentials file with user and password. Both functions return an empty
 * optional on bad input and explain it in an error string, which must not give away a password.
 */
#include "feed/broker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/fake_platform.h"

namespace qmv::feed {
namespace {

// One URL and its expected parts. Where ok is false the parts are not compared, and the test asks
// for an error text instead.
struct UrlCase {
  const char* name;
  const char* url;
  bool ok;
  bool tls;
  const char* host;
  int port;
  const char* uri;
};

// clang-format off
const UrlCase kUrls[] = {
    {"plain",        "mqtt://127.0.0.1:1883", true,  false, "127.0.0.1", 1883, "tcp://127.0.0.1:1883"},
    {"defaultPort",  "mqtt://broker",         true,  false, "broker",    1883, "tcp://broker:1883"},
    {"tls",          "mqtts://broker.plant",  true,  true,  "broker.plant", 8883, "ssl://broker.plant:8883"},
    {"tlsPort",      "mqtts://b:9000/",       true,  true,  "b",         9000, "ssl://b:9000"},
    {"ipv6",         "mqtt://[::1]:1884",     true,  false, "::1",       1884, "tcp://[::1]:1884"},
    {"otherScheme",  "tcp://b:1883",          false, false, "", 0, ""},
    {"noHost",       "mqtt://:1883",          false, false, "", 0, ""},
    {"userInUrl",    "mqtt://u:secret@b",     false, false, "", 0, ""},
    {"portZero",     "mqtt://b:0",            false, false, "", 0, ""},
    {"portTooHigh",  "mqtt://b:65536",        false, false, "", 0, ""},
    {"portText",     "mqtt://b:x1",           false, false, "", 0, ""},
    {"emptyPort",    "mqtt://b:",             false, false, "", 0, ""},
    {"path",         "mqtt://b/x",            false, false, "", 0, ""},
};
// clang-format on

class BrokerUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BrokerUrlTest, Parses) {
  const UrlCase& c = GetParam();
  std::string error;
  const auto a = parseBrokerUrl(c.url, error);
  ASSERT_EQ(a.has_value(), c.ok) << error;
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
    // The case with a user in its URL carries this word as password, so an error that quotes the
    // whole URL would fail here.
    EXPECT_EQ(error.find("secret"), std::string::npos);
    return;
  }
  EXPECT_EQ(a->tls, c.tls);
  EXPECT_EQ(a->host, c.host);
  EXPECT_EQ(a->port, c.port);
  // An IPv6 host is held without brackets, "::1", and the URI has to put them back: a colon in the
  // address would otherwise run into the port.
  EXPECT_EQ(a->clientUri(), c.uri);
}

INSTANTIATE_TEST_SUITE_P(Urls, BrokerUrlTest, ::testing::ValuesIn(kUrls),
                         [](const auto& info) { return std::string(info.param.name); });

class CredentialsTest : public ::testing::Test {
 protected:
  // The mode is set by chmod after writing because the umask can take bits away from a newly
  // created file. Each call replaces the same file.
  std::filesystem::path write(const std::string& content, mode_t mode) {
    const auto file = dir.path() / "credentials";
    std::ofstream(file, std::ios::binary) << content;
    ::chmod(file.c_str(), mode);
    return file;
  }
  test::TempDir dir;
};

TEST_F(CredentialsTest, UserAndPasswordFromAPrivateFile) {
  std::string error;
  // The byte order mark, the blanks around the user and the line ends must go, but blanks inside
  // and around the password belong to it.
  const auto c = readCredentialsFile(write("\xEF\xBB\xBFpanel \r\n pass word \r\n", 0600), error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->user, "panel");
  EXPECT_EQ(c->password, " pass word ");
}

TEST_F(CredentialsTest, RefusedWhenOthersMayReadItWithoutTellingThePassword) {
  std::string error;
  // 0640 lets the group read the file, which is enough to refuse it.
  EXPECT_FALSE(readCredentialsFile(write("panel\nsecret\n", 0640), error));
  EXPECT_NE(error.find("0640"), std::string::npos);
  EXPECT_NE(error.find("chmod 600"), std::string::npos);
  EXPECT_EQ(error.find("secret"), std::string::npos);
}

TEST_F(CredentialsTest, RefusedWhenMissingEmptyOrNoRegularFile) {
  std::string error;
  EXPECT_FALSE(readCredentialsFile(dir.path() / "none", error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
  EXPECT_FALSE(readCredentialsFile(write("\n\n", 0600), error));
  EXPECT_NE(error.find("no user"), std::string::npos);
  const auto fifo = dir.path() / "fifo";
  // Opening a FIFO for reading normally blocks until a writer comes, so the file type has to be
  // settled without waiting for content.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readCredentialsFile(fifo, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace qmv::feed
