#pragma once
// The shift history in an SQLite file (in a panel project: drive_d/history.sqlite). Its schema
// (docs/history.md) carries a version; opening a file of an older version migrates it step by step,
// each step in a transaction of its own. WAL journal with synchronous FULL: a shift's transaction
// is on disk once storeShift returns, and a power cut or a kill loses at most the shift being
// written.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "history/schema.h"
#include "history/sqlite.h"
#include "history/store.h"

namespace qmv::history {

// A shift waiting in the outbox to be sent, with the number of times it was queued: one queued
// again while it was being sent stays for the next round.
struct QueuedShift {
  ShiftKey key;
  std::int64_t queued = 0;
};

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
  std::vector<PlantRow> plant(const PlantQuery& range) override;

  // The shift as stored, none when the file lacks it.
  std::optional<ShiftRecord> load(const ShiftKey& key);
  // The outbox of a panel that sends its shifts on: storeShift and its queueing in one transaction,
  // the shifts waiting (oldest first), and one taken out once sent.
  void storeAndQueue(const ShiftRecord& shift);
  std::vector<QueuedShift> queued();
  void unqueue(const QueuedShift& sent);

  int schemaVersion();
  // Moves what the write-ahead log holds into the file and empties the log: readers then look up no
  // page in it (an ingest does this at its end).
  void checkpoint();
  Database& database() { return db_; }

 private:
  void write(const ShiftRecord& shift);
  std::filesystem::path file_;
  Database db_;
};

// Where a panel project keeps its history.
std::filesystem::path projectHistoryFile(const std::filesystem::path& project);

}  // namespace qmv::history
