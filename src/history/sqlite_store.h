#pragma once
// The shift history in an SQLite file (in a panel project: drive_d/history.sqlite). Its schema
// (docs/history.md) carries a version; opening a file of an older version migrates it step by step,
// each step in a transaction of its own. WAL journal with synchronous FULL: a shift's transaction
// is on disk once storeShift returns, and a power cut or a kill loses at most the shift being
// written.

#include <filesystem>
#include <string>

#include "history/sqlite.h"
#include "history/store.h"

namespace qmv::history {

inline constexpr int kSchemaVersion = 2;

class SqliteStore : public Store {
 public:
  // Opens the file (creating it) and migrates it to kSchemaVersion; `upTo` stops the migrations
  // earlier (for the tests of an older file). SqliteError when the file is no history or is newer
  // than this program knows.
  explicit SqliteStore(const std::filesystem::path& file, int upTo = kSchemaVersion);

  void storeShift(const ShiftRecord& shift) override;
  bool holdsShift(const ShiftKey& key) override;
  RangeSums query(const RangeQuery& range) override;
  std::vector<ShiftKey> shifts(const std::string& machine) override;

  int schemaVersion();
  // Moves what the write-ahead log holds into the file and empties the log: readers then look up no
  // page in it (an ingest does this at its end).
  void checkpoint();
  Database& database() { return db_; }

 private:
  std::filesystem::path file_;
  Database db_;
};

// Where a panel project keeps its history.
std::filesystem::path projectHistoryFile(const std::filesystem::path& project);

}  // namespace qmv::history
