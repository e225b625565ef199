/*
 * Gathers the figures of a report into a ShiftReport, either for one shift from the running
 * control or for a range of days from the history store, and ranks faults for the Pareto charts.
 * For one shift the control's own view is switched through the modes in turn, so whatever is read
 * for a mode (rows, date, run time, earlier shifts) has to be read before the next switch. A mode
 * that cannot be read stays in the report with a problem text. Labels come from the control's
 * texts, with a built-in German and English table behind them.
 */
#include "report/shift_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/fault.h"
#include "platform/value.h"
#include "services/mode_table.h"
#include "table/value_display.h"

namespace qmv::report {

namespace {

// --- texts ------------------------------------------------------------------------------------------

struct ReportText {
  // The key is looked up in the control's texts first; the two wordings below serve when that
  // finds nothing. Both wordings of a key need the same %1 and %2 marks, because a value whose
  // mark is missing is silently dropped.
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
    {"@QMV_ReportChange.0",     "+/-",                            "+/-"},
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
    {"@QMV_ReportPlantTitle.0", "Anlagenbericht",                 "Plant report"},
    {"@QMV_ReportMode.0",       "Art",                            "Kind"},
    {"@QMV_ReportShifts.0",     "Schichten",                      "Shifts"},
    {"@QMV_ReportMachines.0",   "Maschinen",                      "Machines"},
    {"@QMV_ReportDuration.0",   "Dauer",                          "Duration"},
    {"@QMV_ReportCount.0",      "Anzahl",                         "Count"},
    {"@QMV_ReportRejectCounter.0", "Ausschusszähler",             "Reject counter"},
    {"@QMV_ReportNumber.0",     "Nummer",                         "Number"},
    {"@QMV_ReportDesignation.0", "Bezeichnung",                   "Designation"},
    {"@QMV_ReportShare.0",      "Anteil",                         "Share"},
    {"@QMV_ReportPlantParetoTime.0", "Pareto über die Maschinen nach Dauer", "Pareto across the machines by duration"},
    {"@QMV_ReportPlantParetoCount.0", "Pareto über die Maschinen nach Anzahl", "Pareto across the machines by count"},
    {"@QMV_ReportPlantTop.0",   "Die %1 größten von %2 Paaren (Maschine, Störung)", "The %1 largest of %2 (machine, fault) pairs"},
    {"@QMV_ReportPerMachine.0", "Je Maschine",                    "Per machine"},
};
// clang-format on

std::string replaceAll(std::string text, const std::string& mark, const std::string& by) {
  // The search goes on behind the inserted text, so a value that itself contains the mark is not
  // expanded again. The mark must not be empty: find would match at each position and the loop
  // would not end.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

// --- reading ------------------------------------------------------------------------------------------

double numberOf(const std::string& text) { return text.empty() ? 0 : std::strtod(text.c_str(), nullptr); }

// The table of `mode` in the shift chosen, when the control could read it: the source it names is
// connected and its data valid.
std::optional<TableRows> readTable(history::ProjectControl& control, const ViewChoice& choice,
                                   std::int16_t mode) {
  // This works on the live control: the view is really switched, and it stays on this mode when
  // the function returns. settle() stands between the switch and tableRows so that the rows are
  // taken from the control as it is after the switch.
  Control& c = control.runtime().control();
  ViewChoice asked = choice;
  asked.mode = mode;
  switchView(c, asked);
  control.runtime().settle();
  TableRows rows = tableRows(c);
  // An archived shift is recognised by its archive string, any other by its shift number. Without
  // this check the rows of a shift the control did not leave could appear under the label of the
  // one asked for.
  const bool sameShift =
      choice.archive.empty() ? c.view.ShownShift == choice.shift : c.view.ShownArchiveDate == choice.archive;
  if (!rows.valid || c.view.Modus != mode || !sameShift) return std::nullopt;
  return rows;
}

// A lookup that gives back the key itself or an empty text counts as missing; the heading is then
// the built-in mode name in the report's language.
std::string headingOf(const hmi::Texts& texts, const Mode& mode, const std::string& language) {
  const std::string text = texts.LookupText(mode.headingKey);
  return text != mode.headingKey && !text.empty() ? text : modeName(mode.number, language);
}

// The archive string is cut by position: day, month, two-digit year, shift number, two characters
// each. "05032401" gives "archived shift 01 (05.03.2024)". It needs at least six characters, since
// substr throws when it starts beyond the end.
std::string shiftLabel(const hmi::Texts& texts, const ViewChoice& choice) {
  if (!choice.archive.empty()) {
    const std::string& a = choice.archive;
    return replaceAll(
        reportText(texts, "@QMV_ReportArchived.0"), "%1",
        a.substr(6, 2) + " (" + a.substr(0, 2) + "." + a.substr(2, 2) + ".20" + a.substr(4, 2) + ")");
  }
  // Shift 1 is the running one, so shift n lies n - 1 before it: 3 gives "shift 3 (2 before the
  // running one)".
  if (choice.shift == 1)
    return reportText(texts, "@QMV_ReportShift.0") + " 1 (" + reportText(texts, "@QMV_ReportRunning.0") + ")";
  return replaceAll(replaceAll(reportText(texts, "@QMV_ReportBefore.0"), "%1", std::to_string(choice.shift)),
                    "%2", std::to_string(choice.shift - 1));
}

// The label of an earlier shift: its shift key or its archived day and number.
std::string earlierLabel(const hmi::Texts& texts, const EarlierShift& e) {
  // A key of 0 means the shift has no shift key and is named by its selection string instead,
  // "05032401" as "05.03.2024/01". Any other length than eight gives "?", so the cuts below stay
  // within the string.
  if (e.key) return reportText(texts, "@QMV_ReportShift.0") + " " + std::to_string(e.key);
  const std::string& a = e.selection;
  if (a.size() != 8) return "?";
  return a.substr(0, 2) + "." + a.substr(2, 2) + ".20" + a.substr(4, 2) + "/" + a.substr(6, 2);
}

// The second figure beside the count is a duration in some modes and a counter in others. The
// mode's rows decide which, so that present and earlier values are of the same kind.
double secondOf(const FaultFigures& f, bool duration) { return duration ? f.duration : f.counter; }

// Each fault of the shift against the earlier shifts: every fault with a figure now or in the
// previous shift; the marked ones first, then the largest counts.
std::vector<FaultComparison> compare(const Control& c, const TableRows& rows, const EarlierShifts& earlier) {
  // The map holds one comparison per fault number: a number that occurs twice in the table keeps
  // its last entry. It also brings the faults into ascending order, which the stable sort at the
  // end keeps for ties.
  const bool duration = rows.secondIsDuration;
  std::map<long long, FaultComparison> faults;
  for (const EntryFigures& e : rows.entries) {
    FaultComparison f;
    f.fault = static_cast<int>(numberOf(e.number));
    f.number = e.number;
    f.designation = e.designation;
    f.count = numberOf(e.count);
    if (e.hasSecond) f.second = e.secondIsDuration ? e.secondValue : numberOf(e.second);
    faults[f.fault] = f;
  }
  // A fault of the previous shift that is gone now still shows its change.
  const EarlierShift& previous = earlier.shifts[kEarlierShifts - 1];
  if (previous.read)
    for (const auto& [number, figures] : previous.faults) {
      // Faults already taken from the table keep their present figures, and those without a count
      // or second figure in the previous shift have no change to show.
      if (faults.count(number) || (figures.count <= 0 && secondOf(figures, duration) <= 0)) continue;
      FaultComparison f;
      f.fault = static_cast<int>(number);
      f.number = std::to_string(number);
      const std::string key = designationKey(c, static_cast<double>(number));
      if (!key.empty()) f.designation = c.ui.VWLanguage.LookupText(key);
      faults[number] = f;
    }
  std::vector<FaultComparison> list;
  // Earlier figures may be missing for some shifts. Such a gap stays empty in counts and is left
  // out of the mean instead of counting as zero: durations of 60 and 120 with one gap give 90, not
  // 60.
  for (auto& [number, f] : faults) {
    const auto figures = earlier.of(number);
    std::array<std::optional<double>, kEarlierShifts> counts;
    double seconds = 0;
    int read = 0;
    for (int k = 0; k < kEarlierShifts; ++k) {
      if (!figures[k]) continue;
      counts[k] = figures[k]->count;
      seconds += secondOf(*figures[k], duration);
      ++read;
    }
    // The last slot is the shift directly before the shown one. With no figures there the previous
    // values stay unset, which differs from a previous value of zero.
    if (const auto& last = figures[kEarlierShifts - 1]) {
      f.previousCount = last->count;
      f.previousSecond = secondOf(*last, duration);
    }
    // A fault that is zero both now and in the previous shift is dropped here, even if an older
    // shift had it.
    const bool figured = f.count > 0 || f.second > 0;
    const bool before = f.previousCount.value_or(0) > 0 || f.previousSecond.value_or(0) > 0;
    if (!figured && !before) continue;
    // The mark and the mean count come from the counts alone; the second figure gets a plain mean
    // and does not influence the mark.
    f.judgement = trend::judgeCount(counts, f.count);
    f.meanCount = f.judgement.mean;
    f.meanSecond = read ? seconds / read : 0;
    list.push_back(f);
  }
  // A smaller rank comes first, whatever the count: a Worse fault with 5 stands before a New one
  // with 40, and that before an unmarked one with 200. Counts decide only within the same rank.
  const auto rank = [](trend::Mark m) { return m == trend::Mark::Worse ? 0 : m == trend::Mark::New ? 1 : 2; };
  std::stable_sort(list.begin(), list.end(), [&](const FaultComparison& a, const FaultComparison& b) {
    if (rank(a.judgement.mark) != rank(b.judgement.mark))
      return rank(a.judgement.mark) < rank(b.judgement.mark);
    return a.count > b.count;
  });
  return list;
}

// Run time and output are kept or dropped together: if the second conversion throws, the run time
// already stored is reset too, so the report never shows one without the other.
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

// The control's own text wins, so a project can reword the report. Otherwise the built-in table
// answers, in German for "de" and in English for any other language. A key known to neither comes
// back unchanged and shows up in the report as it is.
std::string reportText(const hmi::Texts& texts, const std::string& key) {
  const std::string text = texts.LookupText(key);
  if (text != key && !text.empty()) return text;
  for (const ReportText& t : kTexts)
    if (key == t.key) return texts.language() == "de" ? t.german : t.english;
  return key;
}

// Builds the report mode by mode from the control, which is left showing the last mode asked for.
// One mode failing does not stop the others.
ShiftReport readShiftReport(history::ProjectControl& control, const ViewChoice& choice) {
  ShiftReport report;
  ProjectRuntime& runtime = control.runtime();
  Control& c = runtime.control();
  const hmi::Texts& texts = runtime.texts();
  report.language = texts.language();
  report.machine = control.machine();
  report.shift = shiftLabel(texts, choice);
  report.compared = true;
  // The shown shift in the form the earlier shifts' reader takes; it is the same for all modes,
  // while the mode itself is taken from the control.
  const ShownShift shown =
      choice.archive.empty() ? ShownShift{choice.shift, {}} : ShownShift{8, choice.archive};
  EarlierShiftsReader earlierReader;
  for (const Mode& mode : kModes) {
    ModeReport m;
    m.modus = mode.number;
    m.heading = headingOf(texts, mode, report.language);
    if (std::optional<TableRows> rows = readTable(control, choice, mode.number)) {
      m.rows = std::move(*rows);
      // Date and times are captions of the current view, so they are taken from the first mode
      // that was read and gives a date; later modes leave them alone.
      if (report.date.empty()) {
        report.date = c.ui.DatumAnzeige.caption();
        report.times = c.ui.ZeitAnzeige.caption();
      }
      if (mode.fetchesRunTimeAndOutput) fillRunBase(report, c);
      // The earlier shifts in the mode the control now shows.
      const EarlierShifts earlier = earlierReader.read(c, shown);
      m.comparisons = compare(c, m.rows, earlier);
      int read = 0;
      std::string labels;
      // The slots run from oldest to newest, so walking backwards lists the newest shift first.
      for (auto it = earlier.shifts.rbegin(); it != earlier.shifts.rend(); ++it) {
        if (!it->read) continue;
        ++read;
        labels += (labels.empty() ? "" : ", ") + earlierLabel(texts, *it);
      }
      // The report has one note for all modes, taken from the mode with the most readable earlier
      // shifts; on a tie the first stays. If the first mode reads 0 and the next 2, the "no
      // earlier shift" note is replaced by the two labels.
      if (report.earlierNote.empty() || read > report.earlierShifts) {
        report.earlierShifts = read;
        report.earlierNote = read ? replaceAll(reportText(texts, "@QMV_ReportEarlier.0"), "%1", labels)
                                  : reportText(texts, "@QMV_ReportNoEarlier.0");
      }
    } else {
      // The rows are fetched again for the source name in the problem text. Their entries are
      // cleared because they may belong to another shift or mode than the one asked for.
      m.rows = tableRows(c);
      m.rows.valid = false;
      m.rows.entries.clear();
      m.problem = reportText(texts, "@QMV_ReportNoData.0") + " (" + m.rows.source + ")";
    }
    report.modes.push_back(std::move(m));
  }
  // Still empty when no mode could be read at all.
  if (report.earlierNote.empty()) report.earlierNote = reportText(texts, "@QMV_ReportNoEarlier.0");
  return report;
}

// The sums come from the store, so the control's view is not switched; the control gives the
// machine, the texts and the layout of the rows. No comparisons are filled in for a range.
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
    // Modes may have different numbers of stored shifts. The largest is reported, both to the
    // caller and in the label, which is therefore written after the loop.
    shifts = std::max(shifts, sums.shifts);
    if (sums.shifts == 0) {
      m.problem = reportText(texts, "@QMV_ReportNoData.0");
    } else {
      m.rows = control.rangeRows(sums, mode.number);
      m.rows.source = from + " - " + to;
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

// Returns at most `top` bars, largest first, with equal values in table order. By duration,
// entries whose second figure is not a duration count as zero and drop out, so a mode without
// durations gives an empty list.
std::vector<ParetoBar> paretoOf(const TableRows& rows, bool byDuration, std::size_t top) {
  std::vector<ParetoBar> bars;
  double total = 0;
  for (const EntryFigures& e : rows.entries) {
    const double value =
        byDuration ? (e.hasSecond && e.secondIsDuration ? e.secondValue : 0) : numberOf(e.count);
    if (value <= 0) continue;
    total += value;
    bars.push_back({e.number, e.designation, value, 0});
  }
  std::stable_sort(bars.begin(), bars.end(),
                   [](const ParetoBar& a, const ParetoBar& b) { return a.value > b.value; });
  // The cut comes after the total is summed, so shares refer to all faults and not just those
  // shown. Values 50, 30 and 20 with top 2 give 0.5 and 0.8; the curve reaches 1 only when nothing
  // was cut off.
  if (bars.size() > top) bars.resize(top);
  double sum = 0;
  for (ParetoBar& b : bars) {
    sum += b.value;
    b.cumulativeShare = total > 0 ? sum / total : 0;
  }
  return bars;
}

}  // namespace qmv::report
