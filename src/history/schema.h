#pragma once
// The history's schema, one description for both engines: the embedded SQLite file and a plant's
// PostgreSQL database. A migration step is written once; the few words the engines spell apart
// (the row key, the floating type, SQLite's table without rowid) are placeholders filled in per
// engine, and a step may add what only one engine has (the panel's queue of shifts to send lives in
// its local SQLite file only).

#include <string>

namespace qmv::history {

inline constexpr int kSchemaVersion = 3;

enum class Dialect { Sqlite, Postgres };

// The SQL that takes the schema from version `step - 1` to `step` (1..kSchemaVersion).
std::string migrationStep(int step, Dialect dialect);

}  // namespace qmv::history
