/*
 * Translates between a shift's selection text and its sheet name. archiveSourceName builds a name
 * from a selection; archivedSince goes the other way, taking the source names the data library
 * lists, dropping those that do not fit the pattern and sorting the rest. Both get the start of
 * the name from prefixOf, but each spells out the date and shift part itself, so a change to that
 * part must be made in both.
 */
#include "data/archive.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "control/control.h"
#include "data/shift_clock.h"
#include "platform/text.h"

namespace qmv {

namespace {

// Characters `start`.. (counted from 1) of `s`, `length` of them; what lies beyond the end is empty.
std::string mid(const std::string& s, std::size_t start, std::size_t length) {
  // substr throws for a start beyond the end, hence this test first.
  if (start - 1 >= s.size()) return "";
  return s.substr(start - 1, length);
}

std::string prefixOf(const std::string& topic, const std::string& machinePrefix) {
  return topic + "_F(d" + machinePrefix + "_";
}

// Sheet names are matched without regard to case, as the library opens them.
bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoringAsciiCase(s.substr(0, prefix.size()), prefix);
}

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Expects digits only, which callers check beforehand; the pieces passed are two characters long,
// so the sum cannot overflow.
int number(std::string_view s) {
  int n = 0;
  for (char ch : s) n = n * 10 + (ch - '0');
  return n;
}

bool realDay(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays.
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

}  // namespace

std::string archiveSourceName(const std::string& topic, const std::string& machinePrefix,
                              const std::string& selection) {
  // Day first becomes year first: "31012402" gives "240131", then "_02)".
  const std::string& d = selection;
  return prefixOf(topic, machinePrefix) + mid(d, 5, 2) + mid(d, 3, 2) + mid(d, 1, 2) + "_" + mid(d, 7, 2) +
         ")";
}

bool isArchiveSelection(const std::string& selection) {
  const std::string_view s = selection;
  return s.size() == 8 && digits(s) &&
         realDay(2000 + number(s.substr(4, 2)), number(s.substr(2, 2)), number(s.substr(0, 2)));
}

namespace {

// The archived shifts of the machine from the day `oldest` (a serial day) on, newest first.
std::vector<ArchivedShift> archivedSince(const Control& c, double oldest) {
  const StatusView& v = c.view;
  std::vector<ArchivedShift> found;
  const std::string prefix = prefixOf(v.Topic, v.MachinePrefix);
  for (const std::string& source : c.process.platform.data.sources()) {
    // <prefix>YYMMDD_SS)
    if (!startsWithIgnoringCase(source, prefix)) continue;
    const std::string_view rest = std::string_view(source).substr(prefix.size());
    // Six date digits, "_", two shift digits and ")" make 10; testing the length first keeps the
    // indexing within the text.
    if (rest.size() != 10 || rest[6] != '_' || rest[9] != ')') continue;
    const std::string_view yymmdd = rest.substr(0, 6), shift = rest.substr(7, 2);
    if (!digits(yymmdd) || !digits(shift)) continue;
    ArchivedShift a;
    a.year = 2000 + number(yymmdd.substr(0, 2));
    a.month = number(yymmdd.substr(2, 2));
    a.day = number(yymmdd.substr(4, 2));
    a.shift = number(shift);
    // The day `oldest` itself stays in: with an age of 2, today and the two days before it pass.
    if (!realDay(a.year, a.month, a.day) || serialFromCivil(a.year, a.month, a.day) < oldest) continue;
    a.date = formatShiftDate({a.year, a.month, a.day}, v.DateFormat);
    a.selection = std::string(yymmdd.substr(4, 2)) + std::string(yymmdd.substr(2, 2)) +
                  std::string(yymmdd.substr(0, 2)) + std::string(shift);
    found.push_back(std::move(a));
  }
  std::sort(found.begin(), found.end(), [](const ArchivedShift& a, const ArchivedShift& b) {
    // Comparing with > puts the newest day first and, within a day, the highest shift number.
    return std::tie(a.year, a.month, a.day, a.shift) > std::tie(b.year, b.month, b.day, b.shift);
  });
  return found;
}

}  // namespace

std::vector<ArchivedShift> archivedShifts(const Control& c, const CivilDate& today) {
  if (c.view.ArchivMaxAgeInDays <= 0) return {};
  return archivedSince(c, serialFromCivil(today.year, today.month, today.day) - c.view.ArchivMaxAgeInDays);
}

// The limit lies below the serial of any day, so age excludes nothing.
std::vector<ArchivedShift> allArchivedShifts(const Control& c) { return archivedSince(c, -1e300); }

}  // namespace qmv
