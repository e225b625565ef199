#include "history/open_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "history/sqlite_store.h"
#include "support/fake_platform.h"

namespace qmv::history {
namespace {

TEST(DatabaseUrlTest, APasswordInTheAddressIsRefusedAndNeverShown) {
  struct Case {
    std::string url;
    bool refused;
  };
  const Case cases[] = {
      {"/plant/history.sqlite", false},
      {"relative.sqlite", false},
      {"", true},
#ifdef QMV_HAVE_LIBPQ
      {"postgresql://qmv@db.plant/qmv?sslmode=verify-full", false},
      {"postgres://db.plant:5433/qmv", false},
      {"postgresql:///qmv?service=plant", false},
      {"postgresql://qmv:hunter2@db.plant/qmv", true},
      {"postgresql://qmv@db.plant/qmv?sslmode=require&password=hunter2", true},
      {"postgresql://qmv@db.plant/qmv?nosuchkey=1", true},
#endif
  };
  for (const Case& c : cases) {
    const std::string problem = databaseUrlProblem(c.url);
    EXPECT_EQ(!problem.empty(), c.refused) << c.url << ": " << problem;
    EXPECT_EQ(problem.find("hunter2"), std::string::npos) << problem;
  }
  EXPECT_NE(databaseUrlProblem("postgresql://qmv:hunter2@db/qmv").find("--database-password-file"),
            std::string::npos);
  EXPECT_EQ(shownDatabase("postgresql://qmv:hunter2@db.plant/qmv"), "postgresql://qmv@db.plant/qmv");
  EXPECT_EQ(shownDatabase("postgresql://db/qmv?password=hunter2&sslmode=require"),
            "postgresql://db/qmv?password=***&sslmode=require");
  EXPECT_EQ(shownDatabase("postgresql://db:5432/qmv"), "postgresql://db:5432/qmv");
}

TEST(SecretFileTest, OnlyAFileOfOneLineThatOthersCannotReadIsTaken) {
  qmv::test::TempDir dir;
  const std::filesystem::path file = dir.write("password", "s3cret\n");
  ::chmod(file.c_str(), 0640);
  try {
    readSecretFile(file);
    ADD_FAILURE() << "a file the group may read was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
  }
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(readSecretFile(file), "s3cret");
  const std::filesystem::path two = dir.write("two", "a\nb\n");
  ::chmod(two.c_str(), 0600);
  EXPECT_THROW(readSecretFile(two), std::runtime_error);
  const std::filesystem::path empty = dir.write("empty", "");
  ::chmod(empty.c_str(), 0600);
  EXPECT_THROW(readSecretFile(empty), std::runtime_error);
  EXPECT_THROW(readSecretFile(dir.path()), std::runtime_error);  // no regular file
  EXPECT_THROW(readSecretFile(dir.path() / "missing"), std::runtime_error);
}

TEST(OpenStoreTest, APathOpensAnSqliteFileInAFolderMadeForIt) {
  qmv::test::TempDir dir;
  const std::filesystem::path file = dir.path() / "plant" / "history.sqlite";
  std::unique_ptr<Store> store = openStore({file.string(), {}});
  EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_THROW(openStore({"postgresql://qmv:hunter2@127.0.0.1:1/x", {}}), std::runtime_error);
}

}  // namespace
}  // namespace qmv::history
