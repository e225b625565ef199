/*
 * Writes a fault table as one JSON object and forms the MQTT topics of the feed. feedJson writes
 * the fields of the table and hands each entry to appendEntry, which goes through the columns that
 * tableColumns gives for these rows. Text from outside passes through jsonString, so stray bytes
 * in a name cannot break the UTF-8 or the quoting of the message.
 */
#include "feed/feed_json.h"

#include <array>

#include "lifecycle/table_export.h"

namespace qmv::feed {

namespace {

// The length of the UTF-8 sequence at `i`, or 0 when it is none (overlong forms, surrogates and
// code points past U+10FFFF included).
std::size_t utf8Length(std::string_view s, std::size_t i) {
  // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t n = 0;
  unsigned int min = 0, cp = 0;
  if (b < 0x80) return 1;
  // The lead byte sets the length, the smallest code point that needs that length, and the first
  // payload bits. 80 to BF only continue a sequence, C0 and C1 could only start overlong forms,
  // and F5 and above lie past the last code point.
  if (b >= 0xC2 && b <= 0xDF)
    n = 2, min = 0x80, cp = b & 0x1Fu;
  else if (b >= 0xE0 && b <= 0xEF)
    n = 3, min = 0x800, cp = b & 0x0Fu;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4, min = 0x10000, cp = b & 0x07u;
  else
    return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes require, and is refused; ED A0 80
  // gives 0xD800, a surrogate.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// The JSON key of a column, or nullptr for one that the feed leaves out.
const char* fieldKey(TableField field) {
  switch (field) {
    case TableField::Number:
      return "number";
    case TableField::Designation:
      return "designation";
    case TableField::Duration:
      return "duration";
    case TableField::Seconds:
      return "seconds";
    case TableField::Count:
      return "count";
    case TableField::Counter:
      return "counter";
    case TableField::Mtbf:
      return "mtbf";
    case TableField::Mpbf:
      return "mpbf";
    case TableField::Marked:
      return "marked";
    case TableField::Days:
      break;
  }
  return nullptr;
}

std::string optionalString(const std::optional<std::string>& text) {
  return text ? jsonString(*text) : "null";
}

void appendEntry(std::string& out, const std::vector<TableColumn>& columns, const EntryFigures& f) {
  out += '{';
  bool first = true;
  for (const TableColumn& column : columns) {
    const char* key = fieldKey(column.field);
    if (!key) continue;
    // The comma depends on what was written, not on the column's index, because skipped columns
    // may come first.
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
    switch (column.field) {
      case TableField::Seconds:
        out += std::to_string(durationSeconds(f));
        break;
      case TableField::Marked:
        out += f.marked ? "true" : "false";
        break;
      // A figure that cannot be computed is no figure, not an empty one.
      case TableField::Mtbf:
        out += optionalString(f.mtbf);
        break;
      case TableField::Mpbf:
        out += optionalString(f.mpbf);
        break;
      default:
        // The remaining figures, the count and the counter among them, go out as JSON strings in
        // the form fieldText gives them; only the seconds are a bare number.
        out += jsonString(fieldText(column.field, f));
    }
  }
  out += '}';
}

}  // namespace

std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8Length(text, i);
    // Just one byte is replaced by U+FFFD, so a valid character after a broken lead byte survives:
    // C3 41 becomes U+FFFD and "A".
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
    } else if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch < 0x20 || ch == 0x7F) {
      out += "\\u00";
      out += kHex[ch >> 4];
      out += kHex[ch & 0xF];
    } else {
      out += static_cast<char>(ch);
    }
    i += n;
  }
  out += '"';
  return out;
}

std::string feedJson(const FeedTable& t) {
  const TableRows& rows = t.rows;
  std::string out = "{\"machine\":" + jsonString(t.machine);
  out += ",\"mode\":" + jsonString(modeTopicName(rows.modus));
  // The number goes along with the name because all modes outside 1 to 3 share the name "table".
  out += ",\"modeNumber\":" + std::to_string(rows.modus);
  out += ",\"shift\":" + std::to_string(t.shift.number);
  out += ",\"date\":" + optionalString(t.shift.date);
  out += ",\"start\":" + optionalString(t.shift.start);
  out += ",\"end\":" + optionalString(t.shift.end);
  // Tells a table without faults from data that are invalid, as both have an empty entries array.
  out += ",\"valid\":";
  out += rows.valid ? "true" : "false";
  out += ",\"source\":" + jsonString(rows.source);
  out += ",\"entries\":[";
  const std::vector<TableColumn> columns = tableColumns(rows, "en", false);
  for (std::size_t e = 0; e < rows.entries.size(); ++e) {
    if (e) out += ',';
    appendEntry(out, columns, rows.entries[e]);
  }
  out += "]}";
  return out;
}

// Keeps a name within one topic level: a slash would split it, and + and # are wildcards that a
// published topic may not contain. Different names can meet in one level, as "A/1" and "A+1" both
// give "A_1".
std::string topicLevel(std::string_view name) {
  if (name.empty()) return "_";
  std::string out(name);
  for (char& ch : out)
    if (ch == '/' || ch == '+' || ch == '#' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '_';
  return out;
}

std::string modeTopicName(int mode) {
  static constexpr std::array<const char*, 3> kNames{"alarms", "warnings", "rejects"};
  return mode >= 1 && mode <= 3 ? kNames[static_cast<std::size_t>(mode - 1)] : "table";
}

// The prefix goes in unchanged, so its slashes make levels of their own: "plant/a", "M/1" and mode
// 2 give "plant/a/M_1/warnings".
std::string tableTopic(std::string_view prefix, std::string_view machine, int mode) {
  return std::string(prefix) + "/" + topicLevel(machine) + "/" + modeTopicName(mode);
}

std::string stateTopic(std::string_view prefix, std::string_view machine) {
  return std::string(prefix) + "/" + topicLevel(machine) + "/state";
}

}  // namespace qmv::feed
