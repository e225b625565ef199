#pragma once
// The shift history in a plant's PostgreSQL database, shared by the panels of many machines: the
// same schema and migrations as the SQLite file (history/schema.h), the same calls. A shift is
// stored in one transaction as an upsert on its key (machine, day, number) whose faults are replaced
// whole, so panels writing at once, or the same shifts ingested twice side by side, leave each shift
// stored once with one writer's figures.

#include <string>

#include "history/postgres.h"
#include "history/schema.h"
#include "history/store.h"

namespace qmv::history {

class PgStore : public Store {
 public:
  // Connects (`url` postgresql://..., the password, when not empty, given apart) and migrates the
  // database to kSchemaVersion, or `upTo` (for the tests of an older one). PgError when the server
  // cannot be reached, the database is newer than this program knows, or a step fails.
  explicit PgStore(const std::string& url, const std::string& password = "", int upTo = kSchemaVersion,
                   int connectTimeoutSeconds = 10);

  void storeShift(const ShiftRecord& shift) override;
  bool holdsShift(const ShiftKey& key) override;
  RangeSums query(const RangeQuery& range) override;
  std::vector<ShiftKey> shifts(const std::string& machine) override;
  std::vector<PlantRow> plant(const PlantQuery& range) override;

  int schemaVersion();
  // Whether the connection still stands after a failure.
  bool connected() const { return c_.ok(); }
  PgConnection& connection() { return c_; }

 private:
  PgConnection c_;
};

}  // namespace qmv::history
