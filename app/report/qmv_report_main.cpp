// qmv-report: the shift report of one machine as a PDF, read as the panel shows the shift.
//   qmv-report --project DIR (--shift N | --archive DDMMYYSS | --from DATE --to DATE) --pdf FILE
//              [--machine M] [--language CODE]

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "data/archive.h"
#include "history/sqlite_store.h"
#include "lifecycle/project_check.h"
#include "platform/fault.h"
#include "report/report_pdf.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path project;
  qmv::ViewChoice choice;
  std::string from, to, machine, language, pdf;
  bool help = false;
};

using qmv::cli::BadValue;
using qmv::cli::Shown;
using Value = const std::string&;

// "YYYY-MM-DD" of a real day.
std::string date(const char* option, Value text) {
  int y = 0, m = 0, d = 0;
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                      qmv::cli::readNumber(std::string_view(text).substr(0, 4), y) &&
                      qmv::cli::readNumber(std::string_view(text).substr(5, 2), m) &&
                      qmv::cli::readNumber(std::string_view(text).substr(8, 2), d);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (!shaped || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
    throw BadValue(std::string(option) + " takes a day YYYY-MM-DD, not " + text);
  return text;
}

const std::array<qmv::cli::Option<Options>, 9> kOptions{{
    {{.name = "--project",
      .value = "DIR",
      .shown = Shown::Required,
      .help = "the panel project (as qmv-panel --project)"},
     [](Options& o, Value v) { o.project = v; }},
    {{.name = "--shift",
      .value = "1..7",
      .help = "the live shift: 1 the running shift, 2..7 the ones before it"},
     [](Options& o, Value v) {
       int shift = 0;
       if (!qmv::cli::readNumber(v, shift) || shift < 1 || shift > 7)
         throw BadValue("--shift takes 1 to 7, not " + v);
       o.choice.shift = static_cast<std::int16_t>(shift);
     }},
    {{.name = "--archive",
      .value = "DDMMYYSS",
      .shown = Shown::Alternative,
      .help = "the archived shift SS of that day"},
     [](Options& o, Value v) {
       if (!qmv::isArchiveSelection(v))
         throw BadValue("--archive takes DDMMYYSS (day, month, year, shift), not " + v);
       o.choice.archive = v;
     }},
    {{.name = "--from",
      .value = "DATE",
      .shown = Shown::Alternative,
      .help = "the first day of a range of days from the history (qmv-history ingest), YYYY-MM-DD"},
     [](Options& o, Value v) { o.from = date("--from", v); }},
    {{.name = "--to", .value = "DATE", .shown = Shown::Joined, .help = "the range's last day, included"},
     [](Options& o, Value v) { o.to = date("--to", v); }},
    {{.name = "--pdf", .value = "FILE", .shown = Shown::Required, .help = "the PDF written (replaced whole)"},
     [](Options& o, Value v) {
       if (v.empty()) throw BadValue("--pdf needs a file");
       o.pdf = v;
     }},
    {{.name = "--machine",
      .value = "M",
      .help = "the machine, by designation (M1) or number (default: the panel's machine)"},
     [](Options& o, Value v) { o.machine = v; }},
    {{.name = "--language", .value = "CODE", .help = "the report's language, one of the project's texts/"},
     [](Options& o, Value v) { o.language = v; }},
    {{.name = "--help", .alias = "-h", .shown = Shown::Hidden}, [](Options& o, Value) { o.help = true; }},
}};

const qmv::cli::Program kProgram{
    .name = "qmv-report",
    .about =
        "Writes the shift report of one machine as a PDF: the machine, the shift, its date and times; "
        "every entry of the alarm, warning and reject tables with the figures qmv-export writes; a "
        "Pareto chart of the top faults by duration and by count with the cumulative share; and each "
        "fault against the previous shift and the mean of the 7 shifts before, with the \"new\" and "
        "\"worse than usual\" marks. A range of days (--from, --to) reports the history's sums, without "
        "the comparison.",
    .closing =
        "The operator's presets are read, never written. Exit status: 0; 1 when the shift has no data or "
        "the file cannot be written; 2 for a bad command line or a folder that is no panel project.",
};

[[noreturn]] void refuse(const std::string& problem) {
  std::cerr << qmv::cli::refusal(kProgram, problem) << '\n';
  std::exit(2);
}

Options parse(const std::vector<std::string>& args) {
  Options o;
  if (const std::string problem = qmv::cli::parse(kOptions, args, o); !problem.empty()) refuse(problem);
  if (o.help) return o;
  if (o.project.empty()) refuse("--project names the panel project");
  const int forms = (o.choice.shift != 0) + !o.choice.archive.empty() + (!o.from.empty() || !o.to.empty());
  if (forms != 1) refuse("say which shift: one of --shift N, --archive DDMMYYSS or --from DATE --to DATE");
  if (!o.from.empty() || !o.to.empty()) {
    if (o.from.empty() || o.to.empty()) refuse("a range takes both days: --from DATE --to DATE");
    if (o.from > o.to) refuse("--from " + o.from + " is after --to " + o.to);
  }
  if (o.pdf.empty()) refuse("--pdf names the file to write");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(std::vector<std::string>(argv + 1, argv + argc));
  if (o.help) {
    std::cout << qmv::cli::usage(kProgram, kOptions);
    return 0;
  }
  if (const std::string problem = qmv::checkProject(o.project); !problem.empty()) refuse(problem);
  {
    qmv::hmi::Texts texts;
    texts.loadFolder(o.project / "texts");
    const std::vector<std::string> languages = texts.languages();
    if (!o.language.empty() && std::find(languages.begin(), languages.end(), o.language) == languages.end())
      refuse("the project has no texts in " + o.language);
  }
  // The PDF writer needs fonts, not a display; Qt's remarks on its surroundings are no concern of
  // the report's reader (the program says its own problems).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::cerr << "qmv-report: " << message.toStdString() << '\n';
  });
  QGuiApplication app(argc, argv);

  std::unique_ptr<qmv::history::ProjectControl> control;
  try {
    control = std::make_unique<qmv::history::ProjectControl>(o.project, o.machine, o.language,
                                                             std::chrono::seconds(3), "qmv-report");
  } catch (const std::runtime_error& e) {
    refuse(e.what());
  }
  // An archived shift the data folder lacks is said once, not as each mode's failed switch.
  if (!o.choice.archive.empty()) {
    const std::vector<qmv::ArchivedShift> archived = control->archived();
    if (std::none_of(archived.begin(), archived.end(),
                     [&](const qmv::ArchivedShift& a) { return a.selection == o.choice.archive; })) {
      std::cerr << "qmv-report: the data folder holds no archived shift " << o.choice.archive << " of "
                << control->machine() << '\n';
      return 1;
    }
  }
  qmv::report::ShiftReport report;
  try {
    if (o.from.empty()) {
      report = qmv::report::readShiftReport(*control, o.choice);
    } else {
      const fs::path file = qmv::history::projectHistoryFile(fs::absolute(o.project));
      if (!fs::exists(file)) {
        std::cerr << "qmv-report: the project has no history yet (qmv-history ingest makes it)\n";
        return 1;
      }
      qmv::history::SqliteStore store(file);
      int shifts = 0;
      report = qmv::report::readRangeReport(*control, store, o.from, o.to, shifts);
      if (shifts == 0) {
        std::cerr << "qmv-report: the history holds no shift of " << control->machine() << " from " << o.from
                  << " to " << o.to << '\n';
        return 1;
      }
    }
  } catch (const qmv::Fault& f) {
    std::cerr << "qmv-report: " << f.description() << '\n';
    return 1;
  }
  const bool any = std::any_of(report.modes.begin(), report.modes.end(),
                               [](const qmv::report::ModeReport& m) { return m.rows.valid; });
  if (!any) {
    std::cerr << "qmv-report: no data of " << report.shift << " of " << report.machine
              << " (no such sheet in the data folder, or it holds no table)\n";
    return 1;
  }
  try {
    qmv::report::writeReportPdf(report, control->runtime().texts(), o.pdf);
  } catch (const std::exception& e) {
    std::cerr << "qmv-report: cannot write " << o.pdf << ": " << e.what() << '\n';
    return 1;
  }
  int entries = 0;
  for (const auto& m : report.modes) entries += static_cast<int>(m.rows.entries.size());
  std::cout << "qmv-report: " << entries << " entries of " << report.machine << ", " << report.shift << " ("
            << report.date << ") written to " << o.pdf << '\n';
  return 0;
}
