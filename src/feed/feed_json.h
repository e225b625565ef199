#pragma once
// The live feed's messages: the table of one machine's running shift in one mode, as JSON, and the
// topics they are published under. Plain text in, plain text out, so that what a broker carries is
// built and checked without a broker (docs/mqtt-feed.md and docs/mqtt-feed.schema.json describe it).
//
//   <prefix>/<machine>/alarms|warnings|rejects   the table (JSON), retained
//   <prefix>/<machine>/state                     "online" or "offline" (the broker's last will)

#include <optional>
#include <string>
#include <string_view>

#include "data/table_rows.h"

namespace qmv::feed {

// The running shift's day and times as the shift's sheet gives them; none while they are invalid.
struct FeedShift {
  int number = 1;                    // the live shift shown: 1 is the running one
  std::optional<std::string> date;   // "YYYY-MM-DD"
  std::optional<std::string> start;  // "hh:mm:ss"
  std::optional<std::string> end;
};

struct FeedTable {
  std::string machine;  // the designation ("M1")
  FeedShift shift;
  TableRows rows;
};

// The message of one table: every entry with the figures the export writes.
std::string feedJson(const FeedTable& table);

// `text` as a JSON string, quotes included: quotes, backslashes and control characters escaped,
// bytes that are no UTF-8 replaced by U+FFFD, so that the message is always valid JSON.
std::string jsonString(std::string_view text);

// A name as one topic level: "/", "+", "#" (which would add levels or wildcards) and control
// characters become "_"; an empty name is "_".
std::string topicLevel(std::string_view name);
// "alarms", "warnings", "rejects" for modes 1..3.
std::string modeTopicName(int mode);
std::string tableTopic(std::string_view prefix, std::string_view machine, int mode);
std::string stateTopic(std::string_view prefix, std::string_view machine);

}  // namespace qmv::feed
