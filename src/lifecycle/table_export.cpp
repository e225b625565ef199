#include "lifecycle/table_export.h"

#include <cctype>
#include <cmath>
#include <string_view>

namespace qmv {

namespace {

struct Captions {
  const char *number, *designation, *duration, *seconds, *count, *counter, *mtbf, *mpbf, *marked;
};
constexpr Captions kGerman{"Nummer", "Bezeichnung", "Zeit", "Zeit [s]", "Anzahl",
                           "Zähler", "MTBF [min]",  "MPBF", "Markiert"};
constexpr Captions kEnglish{"Number",  "Designation", "Duration", "Duration [s]", "Count",
                            "Counter", "MTBF [min]",  "MPBF",     "Marked"};

// The fields of one line; `header` gives the captions, else the figures of `f`.
std::vector<std::string> fields(const TableRows& rows, const EntryFigures* f, const Captions& k) {
  std::vector<std::string> out;
  const bool duration = rows.hasSecond && rows.secondIsDuration;
  const bool counter = rows.hasSecond && !rows.secondIsDuration;
  out.push_back(f ? f->number : k.number);
  out.push_back(f ? f->designation : k.designation);
  if (duration) {
    out.push_back(f ? f->second : k.duration);
    // In whole seconds as hh:mm:ss rounds them, but with the whole days too.
    out.push_back(f ? std::to_string(std::llround(std::fabs(f->secondValue) * 86400.0)) : k.seconds);
  }
  out.push_back(f ? f->count : k.count);
  if (counter) out.push_back(f ? f->second : k.counter);
  if (rows.hasMtbf) {
    out.push_back(f ? f->mtbf.value_or("") : k.mtbf);
    out.push_back(f ? f->mpbf.value_or("") : k.mpbf);
  }
  out.push_back(f ? (f->marked ? "x" : "") : k.marked);
  return out;
}

void appendLine(std::string& out, const std::vector<std::string>& line) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (k) out += ',';
    out += csvField(line[k]);
  }
  out += "\r\n";
}

// Digits with an optional fraction, after an optional minus.
bool isPlainNumber(const std::string& text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  const std::size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits) return false;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    const std::size_t fraction = ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == fraction) return false;
  }
  return i == text.size();
}

std::string neutralised(const std::string& text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) return text;
  // A negative number is a value to a spreadsheet, not a formula.
  if (text[0] == '-' && isPlainNumber(text)) return text;
  return "'" + text;
}

}  // namespace

std::string csvField(const std::string& raw) {
  const std::string text = neutralised(raw);
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

std::vector<std::string> tableCsvHeader(const TableRows& rows, const std::string& language) {
  return fields(rows, nullptr, language == "de" ? kGerman : kEnglish);
}

std::string tableCsv(const TableRows& rows, const std::string& language) {
  std::string out;
  appendLine(out, tableCsvHeader(rows, language));
  for (const EntryFigures& f : rows.entries) appendLine(out, fields(rows, &f, kEnglish));
  return out;
}

}  // namespace qmv
