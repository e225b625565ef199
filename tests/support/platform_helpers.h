#pragma once
// What tests do with the platform's values, tables and process variables that the product never
// does, written over their public API.

#include <string>

#include "platform/hmi/variables.h"
#include "platform/table.h"
#include "platform/value.h"

namespace qmv::test {

// Moves entry `from` to position `to`, all fields together; the entries between shift one place
// towards the end (from > to) or towards the start (from < to), so every entry stays exactly once.
// Either index outside the bounds (or a table holding nothing) is a subscript fault and nothing moves.
void moveEntry(Table& table, int from, int to);

// Numeric comparison where empty counts as 0 (-1, 0, 1); a non-numeric text is a type mismatch.
int compareNumeric(const Value& a, const Value& b);

// Replaces the runtime's variables by those of `text` in the seed file's format ("name=value" lines).
void seedFromText(hmi::Variables& variables, const std::string& text);

}  // namespace qmv::test
