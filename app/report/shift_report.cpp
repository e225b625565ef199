#include "report/shift_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/fault.h"
#include "platform/value.h"
#include "services/mode_table.h"

namespace qmv::report {

namespace {

// --- texts ------------------------------------------------------------------------------------------

struct ReportText {
  const char* key;
  const char* german;
  const char* english;
};

// clang-format off
constexpr ReportText kTexts[] = {
    {"@QMV_ReportTitle.0",      "Schichtbericht",                 "Shift report"},
    {"@QMV_ReportMachine.0",    "Maschine",                       "Machine"},
    {"@QMV_ReportShift.0",      "Schicht",                        "Shift"},
    {"@QMV_ReportRunning.0",    "laufende Schicht",               "running shift"},
    {"@QMV_ReportBefore.0",     "Schicht %1 (%2 vor der laufenden)", "shift %1 (%2 before the running one)"},
    {"@QMV_ReportArchived.0",   "archivierte Schicht %1",         "archived shift %1"},
    {"@QMV_ReportRange.0",      "%1 Schichten",                   "%1 shifts"},
    {"@QMV_ReportDate.0",       "Datum",                          "Date"},
    {"@QMV_ReportTimes.0",      "Zeit",                           "Time"},
    {"@QMV_ReportRunTime.0",    "Laufzeit",                       "Run time"},
    {"@QMV_ReportOutput.0",     "Ausbringung",                    "Output"},
    {"@QMV_ReportEntries.0",    "Einträge",                       "entries"},
    {"@QMV_ReportMarkedNote.0", "* markiert (oben angeheftet)",   "* marked (pinned to the top)"},
    {"@QMV_ReportNoData.0",     "Keine Daten",                    "No data"},
    {"@QMV_ReportParetoTime.0", "Pareto nach Dauer",              "Pareto by duration"},
    {"@QMV_ReportParetoCount.0", "Pareto nach Anzahl",            "Pareto by count"},
    {"@QMV_ReportCumulative.0", "kumulierter Anteil",             "cumulative share"},
    {"@QMV_ReportComparison.0", "Vergleich mit früheren Schichten", "Compared with earlier shifts"},
    {"@QMV_ReportPrevious.0",   "Vorschicht",                     "previous shift"},
    {"@QMV_ReportMean.0",       "Mittel",                         "mean"},
    {"@QMV_ReportChange.0",     "Änderung",                       "change"},
    {"@QMV_ReportNow.0",        "jetzt",                          "now"},
    {"@QMV_ReportMark.0",       "Hinweis",                        "mark"},
    {"@QMV_ReportNew.0",        "neu",                            "new"},
    {"@QMV_ReportWorse.0",      "schlechter als üblich",          "worse than usual"},
    {"@QMV_ReportEarlier.0",    "Frühere Schichten: %1",          "Earlier shifts: %1"},
    {"@QMV_ReportNoEarlier.0",  "Keine frühere Schicht lesbar: kein Vergleich.", "No earlier shift could be read: nothing to compare with."},
    {"@QMV_ReportNoRangeCompare.0", "Ein Zeitraum wird nicht mit früheren Schichten verglichen.", "A range of days is not compared with earlier shifts."},
    {"@QMV_ReportWorseNote.0",  "\"schlechter als üblich\": Anzahl über der Poisson-Obergrenze (1 %) des Mittels; \"neu\": in keiner früheren Schicht.", "\"worse than usual\": count above the Poisson upper bound (1 %) of the mean; \"new\": in none of the earlier shifts."},
    {"@QMV_ReportNoFaults.0",   "Keine Störung mit Anzahl oder Dauer.", "No fault with a count or a duration."},
    {"@QMV_ReportPage.0",       "Seite %1 von %2",                "Page %1 of %2"},
    {"@QMV_ReportMade.0",       "erstellt %1",                    "made %1"},
};
// clang-format on

std::string replaceAll(std::string text, const std::string& mark, const std::string& by) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

// --- reading ------------------------------------------------------------------------------------------

double numberOf(const std::string& text) { return text.empty() ? 0 : std::strtod(text.c_str(), nullptr); }

// The figures of the rows by fault number: count, and the duration in days or the reject counter.
std::vector<FaultFigure> figuresOf(const TableRows& rows) {
  std::vector<FaultFigure> figures;
  for (const EntryFigures& e : rows.entries) {
    FaultFigure f;
    f.fault = static_cast<int>(numberOf(e.number));
    f.count = numberOf(e.count);
    if (e.hasSecond) f.second = e.secondIsDuration ? e.secondValue : numberOf(e.second);
    figures.push_back(f);
  }
  return figures;
}

// The table of `mode` in the shift chosen, when the control could read it: the source it names is
// connected and its data valid.
std::optional<TableRows> readTable(history::ProjectControl& control, const ViewChoice& choice,
                                   std::int16_t mode) {
  Control& c = control.runtime().control();
  ViewChoice asked = choice;
  asked.mode = mode;
  switchView(c, asked);
  control.runtime().settle();
  TableRows rows = tableRows(c);
  const bool sameShift = choice.archive.empty() ? c.view.ShownShift == choice.shift
                                                : c.view.ShownArchiveDate == choice.archive;
  if (!rows.valid || c.view.Modus != mode || !sameShift) return std::nullopt;
  return rows;
}

// When the shift read last began, as days since 1899-12-30 (its date and its start); none when
// the sheet's date or times were not valid.
std::optional<double> shiftBegin(const Control& c) {
  if (c.view.ShiftDateInvalid || c.view.ShiftTimeInvalid) return std::nullopt;
  try {
    const double day = std::floor(toDouble(c.view.ShiftDate));
    const double start = toDouble(c.view.ShiftStart);
    return day + (start - std::floor(start));
  } catch (const Fault&) {
    return std::nullopt;
  }
}

std::string headingOf(const hmi::Texts& texts, const Mode& mode, const std::string& language) {
  const std::string text = texts.LookupText(mode.headingKey);
  return text != mode.headingKey && !text.empty() ? text : modeName(mode.number, language);
}

std::string shiftLabel(const hmi::Texts& texts, const ViewChoice& choice) {
  if (!choice.archive.empty()) {
    const std::string& a = choice.archive;
    return replaceAll(reportText(texts, "@QMV_ReportArchived.0"), "%1",
                      a.substr(6, 2) + " (" + a.substr(0, 2) + "." + a.substr(2, 2) + ".20" + a.substr(4, 2) + ")");
  }
  if (choice.shift == 1) return reportText(texts, "@QMV_ReportShift.0") + " 1 (" +
                                reportText(texts, "@QMV_ReportRunning.0") + ")";
  return replaceAll(replaceAll(reportText(texts, "@QMV_ReportBefore.0"), "%1", std::to_string(choice.shift)),
                    "%2", std::to_string(choice.shift - 1));
}

// Each fault of the shift against the earlier shifts (newest first): every fault with a figure now
// or in the previous shift; the marked changes first, then the largest counts.
std::vector<FaultComparison> compare(const TableRows& rows, const std::vector<EarlierShift>& earlier,
                                     std::size_t modeIndex) {
  std::map<int, FaultComparison> faults;
  for (const EntryFigures& e : rows.entries) {
    FaultComparison f;
    f.fault = static_cast<int>(numberOf(e.number));
    f.number = e.number;
    f.designation = e.designation;
    f.count = numberOf(e.count);
    if (e.hasSecond) f.second = e.secondIsDuration ? e.secondValue : numberOf(e.second);
    faults[f.fault] = f;
  }
  // The earlier figures, oldest first as the judgement takes them.
  std::map<int, std::vector<std::optional<double>>> counts;
  std::map<int, double> secondSums;
  int read = 0;
  for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
    const EarlierTable& table = it->tables[modeIndex];
    if (!table) {
      for (auto& [fault, list] : counts) list.push_back(std::nullopt);
      continue;
    }
    ++read;
    std::map<int, const FaultFigure*> byFault;
    for (const FaultFigure& f : *table) byFault[f.fault] = &f;
    for (auto& [fault, comparison] : faults) {
      const auto found = byFault.find(fault);
      counts[fault].push_back(found == byFault.end() ? 0.0 : found->second->count);
      if (found != byFault.end()) secondSums[fault] += found->second->second;
    }
  }
  const EarlierTable* previous = earlier.empty() ? nullptr : &earlier.front().tables[modeIndex];
  std::vector<FaultComparison> list;
  for (auto& [fault, f] : faults) {
    if (previous && *previous) {
      f.previousCount = 0.0;
      f.previousSecond = 0.0;
      for (const FaultFigure& p : **previous)
        if (p.fault == fault) {
          f.previousCount = p.count;
          f.previousSecond = p.second;
        }
    }
    const bool figured = f.count > 0 || f.second > 0;
    const bool before = f.previousCount.value_or(0) > 0 || f.previousSecond.value_or(0) > 0;
    if (!figured && !before) continue;
    const auto& earlierCounts = counts[fault];
    f.judgement = trend::judgeCount(earlierCounts, f.count);
    f.meanSecond = read ? secondSums[fault] / read : 0;
    f.meanCount = f.judgement.mean;
    list.push_back(f);
  }
  const auto rank = [](trend::Mark m) { return m == trend::Mark::Worse ? 0 : m == trend::Mark::New ? 1 : 2; };
  std::stable_sort(list.begin(), list.end(), [&](const FaultComparison& a, const FaultComparison& b) {
    if (rank(a.judgement.mark) != rank(b.judgement.mark)) return rank(a.judgement.mark) < rank(b.judgement.mark);
    return a.count > b.count;
  });
  return list;
}

void fillRunBase(ShiftReport& report, const Control& c) {
  try {
    report.runTime = toDouble(c.view.RunTime);
    report.output = toDouble(c.view.OutputCount);
  } catch (const Fault&) {
    report.runTime.reset();
    report.output.reset();
  }
}

}  // namespace

std::string reportText(const hmi::Texts& texts, const std::string& key) {
  const std::string text = texts.LookupText(key);
  if (text != key && !text.empty()) return text;
  for (const ReportText& t : kTexts)
    if (key == t.key) return texts.language() == "de" ? t.german : t.english;
  return key;
}

std::vector<EarlierShift> readEarlierShifts(history::ProjectControl& control, const ViewChoice& shown,
                                            int count) {
  std::vector<EarlierShift> earlier;
  Control& c = control.runtime().control();
  // The shown shift's begin is the first bound; without one only the live shifts after it count.
  std::optional<double> bound;
  if (readTable(control, shown, 1)) bound = shiftBegin(c);
  // A shift is placed by its alarm table's sheet: one that cannot be read, or has no date and
  // times, cannot be placed among the others and is passed over.
  const auto take = [&](const ViewChoice& choice) {
    const std::optional<TableRows> first = readTable(control, choice, 1);
    const std::optional<double> begin = first ? shiftBegin(c) : std::nullopt;
    if (!begin || (bound && *begin >= *bound - 1e-9)) return;
    bound = begin;
    EarlierShift shift;
    shift.label = c.ui.DatumAnzeige.caption() + " " + c.ui.ZeitAnzeige.caption();
    shift.tables[0] = figuresOf(*first);
    for (std::int16_t mode = 2; mode <= 3; ++mode)
      if (const auto rows = readTable(control, choice, mode)) shift.tables[mode - 1] = figuresOf(*rows);
    earlier.push_back(std::move(shift));
  };
  const int firstLive = shown.archive.empty() ? shown.shift + 1 : 1;
  for (int s = firstLive; s <= 7 && static_cast<int>(earlier.size()) < count; ++s)
    take(ViewChoice{.mode = 1, .shift = static_cast<std::int16_t>(s), .archive = {}});
  for (const ArchivedShift& a : control.archived()) {
    if (static_cast<int>(earlier.size()) >= count) break;
    // A day after the bound's needs no reading.
    if (a.selection == shown.archive || (bound && serialFromCivil(a.year, a.month, a.day) > std::floor(*bound)))
      continue;
    take(ViewChoice{.mode = 1, .shift = 0, .archive = a.selection});
  }
  return earlier;
}

ShiftReport readShiftReport(history::ProjectControl& control, const ViewChoice& choice) {
  ShiftReport report;
  ProjectRuntime& runtime = control.runtime();
  Control& c = runtime.control();
  const hmi::Texts& texts = runtime.texts();
  report.language = texts.language();
  report.machine = control.machine();
  report.shift = shiftLabel(texts, choice);
  report.compared = true;
  for (const Mode& mode : kModes) {
    ModeReport m;
    m.modus = mode.number;
    m.heading = headingOf(texts, mode, report.language);
    if (std::optional<TableRows> rows = readTable(control, choice, mode.number)) {
      m.rows = std::move(*rows);
      if (report.date.empty()) {
        report.date = c.ui.DatumAnzeige.caption();
        report.times = c.ui.ZeitAnzeige.caption();
      }
      if (mode.fetchesRunTimeAndOutput) fillRunBase(report, c);
    } else {
      m.rows = tableRows(c);
      m.rows.valid = false;
      m.rows.entries.clear();
      m.problem = reportText(texts, "@QMV_ReportNoData.0") + " (" + m.rows.source + ")";
    }
    report.modes.push_back(std::move(m));
  }
  const std::vector<EarlierShift> earlier = readEarlierShifts(control, choice);
  report.earlierShifts = static_cast<int>(earlier.size());
  std::string labels;
  for (const EarlierShift& e : earlier) labels += (labels.empty() ? "" : "; ") + e.label;
  report.earlierNote = earlier.empty() ? reportText(texts, "@QMV_ReportNoEarlier.0")
                                       : replaceAll(reportText(texts, "@QMV_ReportEarlier.0"), "%1", labels);
  for (std::size_t k = 0; k < report.modes.size(); ++k)
    if (report.modes[k].rows.valid)
      report.modes[k].comparisons = compare(report.modes[k].rows, earlier, k);
  return report;
}

ShiftReport readRangeReport(history::ProjectControl& control, history::Store& store, const std::string& from,
                            const std::string& to, int& shifts) {
  ShiftReport report;
  const hmi::Texts& texts = control.runtime().texts();
  report.language = texts.language();
  report.machine = control.machine();
  report.date = from + " - " + to;
  shifts = 0;
  for (const Mode& mode : kModes) {
    ModeReport m;
    m.modus = mode.number;
    m.heading = headingOf(texts, mode, report.language);
    const history::RangeSums sums = store.query({control.machine(), mode.number, from, to});
    shifts = std::max(shifts, sums.shifts);
    if (sums.shifts == 0) {
      m.problem = reportText(texts, "@QMV_ReportNoData.0");
    } else {
      m.rows = control.rangeRows(sums, mode.number);
      if (mode.fetchesRunTimeAndOutput) {
        report.runTime = sums.runTime;
        report.output = sums.output;
      }
    }
    report.modes.push_back(std::move(m));
  }
  report.shift = replaceAll(reportText(texts, "@QMV_ReportRange.0"), "%1", std::to_string(shifts));
  report.earlierNote = reportText(texts, "@QMV_ReportNoRangeCompare.0");
  return report;
}

std::vector<ParetoBar> paretoOf(const TableRows& rows, bool byDuration, std::size_t top) {
  std::vector<ParetoBar> bars;
  double total = 0;
  for (const EntryFigures& e : rows.entries) {
    const double value = byDuration ? (e.hasSecond && e.secondIsDuration ? e.secondValue : 0) : numberOf(e.count);
    if (value <= 0) continue;
    total += value;
    bars.push_back({e.number, e.designation, value, 0});
  }
  std::stable_sort(bars.begin(), bars.end(), [](const ParetoBar& a, const ParetoBar& b) { return a.value > b.value; });
  if (bars.size() > top) bars.resize(top);
  double sum = 0;
  for (ParetoBar& b : bars) {
    sum += b.value;
    b.cumulativeShare = total > 0 ? sum / total : 0;
  }
  return bars;
}

}  // namespace qmv::report
