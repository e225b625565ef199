// qmv-report: the shift report of one machine as a PDF, read as the panel shows the shift, or the
// plant report of every machine's faults over a range of days.
//   qmv-report --project DIR (--shift N | --archive DDMMYYSS | --from DATE --to DATE) --pdf FILE
//              [--machine M] [--language CODE] [--database URL]
//   qmv-report --plant (--project DIR | --database URL) --from DATE --to DATE [--mode 1|2|3]
//              [--top N] --pdf FILE

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "data/archive.h"
#include "history/open_store.h"
#include "history/project_control.h"
#include "history/sqlite_store.h"
#include "lifecycle/project_check.h"
#include "platform/fault.h"
#include "report/plant_report.h"
#include "report/report_pdf.h"

namespace fs = std::filesystem;

namespace {

// What the command line said. A shift or mode of 0, an empty text and an unset top mean that the
// option was not given; parse depends on this to refuse combinations. The defaults, mode 1 and 50
// pairs, are filled in only when the plant report is made.
struct Options {
  fs::path project;
  qmv::ViewChoice choice;
  std::string from, to, machine, language, pdf;
  std::string database, passwordFile;  // empty: the project's own history file
  bool plant = false;
  int mode = 0;
  std::optional<int> top;
  bool help = false;
};

using qmv::cli::BadValue;
using qmv::cli::Shown;
using Value = const std::string&;

// Each entry holds an option's help and the function that stores its value, so parsing and the
// usage text work from the same table. A setter refuses a value by throwing BadValue. The array's
// size has to follow when an entry is added.
const std::array<qmv::cli::Option<Options>, 14> kOptions{{
    {{.name = "--project",
      .value = "DIR",
      .help = "the panel project (as qmv-panel --project); a plant report needs it only for its history file "
              "and its texts"},
     [](Options& o, Value v) { o.project = v; }},
    {{.name = "--plant",
      .help = "the plant report of a range (--from, --to): every machine's faults, the Pareto of the "
              "(machine, fault) pairs and each machine's total"},
     [](Options& o, Value) { o.plant = true; }},
    {{.name = "--database",
      .value = "URL",
      .help = "a range's history elsewhere: an SQLite file, or a plant's PostgreSQL database as "
              "postgresql://[USER@]HOST[:PORT]/DB[?sslmode=...] (no password in it)"},
     [](Options& o, Value v) { o.database = v; }},
    {{.name = "--database-password-file",
      .value = "FILE",
      .shown = Shown::Nested,
      .help = "the database's password, in a file only its owner may read (or libpq's ~/.pgpass, "
              "PGPASSFILE or a service file)"},
     [](Options& o, Value v) { o.passwordFile = v; }},
    {{.name = "--mode",
      .value = "1|2|3",
      .help = "the plant report's faults: 1 alarms (default), 2 warnings, 3 rejects"},
     [](Options& o, Value v) {
       // Refusing 0 keeps that value free to mean that no mode was given.
       if (!qmv::cli::readNumber(v, o.mode) || o.mode < 1 || o.mode > 3)
         throw BadValue("--mode takes 1, 2 or 3, not " + v);
     }},
    {{.name = "--top",
      .value = "N",
      .help = "the plant report's table: the N largest pairs, 1 to 10000 (default 50)"},
     [](Options& o, Value v) {
       // Read into a local first, so that top is set only by a number within the range.
       int top = 0;
       if (!qmv::cli::readNumber(v, top) || top < 1 || top > 10000)
         throw BadValue("--top takes 1 to 10000, not " + v);
       o.top = top;
     }},
    {{.name = "--shift",
      .value = "1..7",
      .help = "the live shift: 1 the running shift, 2..7 the ones before it"},
     [](Options& o, Value v) {
       int shift = 0;
       if (!qmv::cli::readNumber(v, shift) || shift < 1 || shift > 7)
         throw BadValue("--shift takes 1 to 7, not " + v);
       // The cast loses nothing, as the value is between 1 and 7 here.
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
     [](Options& o, Value v) { o.from = qmv::cli::readDay("--from", v); }},
    {{.name = "--to", .value = "DATE", .shown = Shown::Joined, .help = "the range's last day, included"},
     [](Options& o, Value v) { o.to = qmv::cli::readDay("--to", v); }},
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

// The words around the option table, used by refuse and by --help. The exit statuses promised here
// have to agree with the code below: refuse ends with 2, the failures of plantReport and main
// return 1.
const qmv::cli::Program kProgram{
    .name = "qmv-report",
    .about =
        "Writes the shift report of one machine as a PDF: the machine, the shift, its date and times; "
        "every entry of the alarm, warning and reject tables with the figures qmv-export writes; a "
        "Pareto chart of the top faults by duration and by count with the cumulative share; and each "
        "fault against the previous shift and the mean of the 7 shifts before, with the \"new\" and "
        "\"worse than usual\" marks. A range of days (--from, --to) reports the history's sums, without "
        "the comparison. --plant reports every machine's faults of the range: a Pareto chart and a table "
        "of the largest (machine, fault) pairs by duration (rejects by count) with the cumulative share, "
        "and each machine's total; designations from the project's texts where --project is given.",
    .closing =
        "The operator's presets are read, never written. Exit status: 0; 1 when the shift has no data, "
        "the database cannot be reached or the file cannot be written; 2 for a bad command line (a "
        "--database URL holding a password), a password file that others may read, or a folder that is "
        "no panel project.",
};

// Does not return, so each check in parse can build on the ones before it. std::exit does not
// unwind the stack: destructors of the callers' local objects do not run.
[[noreturn]] void refuse(const std::string& problem) {
  std::cerr << qmv::cli::refusal(kProgram, problem) << '\n';
  std::exit(2);
}

// Turns the arguments into options that fit together. The first rule broken is the one message the
// user sees, so the order of the checks decides how precise it is. On return without --help,
// exactly one form of shift selection is set, a range has both days in order, and pdf is not
// empty.
Options parse(const std::vector<std::string>& args) {
  Options o;
  if (const std::string problem = qmv::cli::parse(kOptions, args, o); !problem.empty()) refuse(problem);
  // Ahead of the rules, so that --help works without a project or a PDF.
  if (o.help) return o;
  if (o.plant) {
    if (o.project.empty() && o.database.empty())
      refuse("--plant reads --database URL or the history of --project DIR");
    // These options would have no effect on a plant report, so they are refused rather than
    // ignored.
    if (o.choice.shift != 0 || !o.choice.archive.empty() || !o.machine.empty())
      refuse("--plant is every machine's range: --shift, --archive and --machine are a machine's report's");
    if (!o.language.empty() && o.project.empty()) refuse("--language takes the texts of --project DIR");
  } else {
    if (o.project.empty()) refuse("--project names the panel project");
    if (o.mode != 0 || o.top) refuse("--mode and --top are the plant report's (--plant)");
  }
  if (!o.passwordFile.empty() && !qmv::history::isPostgresUrl(o.database))
    refuse("--database-password-file goes with a postgresql:// --database");
  if (!o.database.empty())
    if (const std::string problem = qmv::history::databaseUrlProblem(o.database); !problem.empty())
      refuse(problem);
  // Asked before the general check of the forms, whose message would offer --shift and --archive,
  // which a plant report does not take.
  if (o.plant && o.from.empty() && o.to.empty()) refuse("--plant takes a range: --from DATE --to DATE");
  // Counts the forms given. A range counts once even with one of its days missing, so --from alone
  // passes here and gets the more exact message below. --shift 2 together with --from gives 2, no
  // form at all gives 0, and both are refused.
  const int forms = (o.choice.shift != 0) + !o.choice.archive.empty() + (!o.from.empty() || !o.to.empty());
  if (!o.database.empty() && o.from.empty() && o.to.empty())
    refuse("--database holds the history of a range: --from DATE --to DATE");
  if (forms != 1) refuse("say which shift: one of --shift N, --archive DDMMYYSS or --from DATE --to DATE");
  if (!o.from.empty() || !o.to.empty()) {
    if (o.from.empty() || o.to.empty()) refuse("a range takes both days: --from DATE --to DATE");
    // Days written as YYYY-MM-DD sort as text in calendar order. Equal days are allowed and make a
    // range of one day.
    if (o.from > o.to) refuse("--from " + o.from + " is after --to " + o.to);
  }
  if (o.pdf.empty()) refuse("--pdf names the file to write");
  return o;
}

// The history a range is read from: --database, else the project's file. None (a message said
// why) when there is no such file yet.
std::unique_ptr<qmv::history::Store> openHistory(const Options& o) {
  qmv::history::DatabaseAddress address{o.database, o.passwordFile};
  if (address.url.empty()) address.url = qmv::history::projectHistoryFile(fs::absolute(o.project)).string();
  // Only a file can be looked for beforehand; a PostgreSQL address goes straight to openStore, and
  // an exception from there is caught by the callers.
  if (!qmv::history::isPostgresUrl(address.url) && !fs::exists(address.url)) {
    std::cerr << "qmv-report: " << (o.database.empty() ? "the project has" : o.database + " holds")
              << " no history yet (qmv-history ingest makes it)\n";
    // Null means the user has been told already, so callers return 1 without a message of their
    // own.
    return nullptr;
  }
  return qmv::history::openStore(address);
}

// The designations of the project's machines in its texts; other machines have none here.
class ProjectDesignations {
 public:
  // Without a project no machine is known, each lookup comes back empty, and the report shows the
  // faults' numbers instead.
  ProjectDesignations(fs::path project, std::string language, int mode)
      : project_(std::move(project)), language_(std::move(language)), mode_(mode) {
    if (project_.empty()) return;
    for (const std::string& machine : qmv::history::projectMachines(project_)) known_.insert(machine);
  }

  // Read through a control of the machine: the faults laid out as a range holding each of them once.
  std::map<int, std::string> operator()(const std::string& machine, const std::vector<int>& faults) const {
    std::map<int, std::string> texts;
    // The history can hold machines this project does not have. They are answered before a control
    // is opened for them.
    if (!known_.count(machine)) return texts;
    qmv::history::ProjectControl control(project_, machine, language_, std::chrono::seconds(3), "qmv-report");
    // Faults 12 and 40 become the rows {12, 1, 0, 0} and {40, 1, 0, 0}. The figures only fill the
    // places; of the resulting entries just the number and the designation are used.
    qmv::history::RangeSums sums{1, 1, 1, {}};
    for (const int fault : faults) sums.faults.push_back({fault, 1, 0, 0});
    // The entry carries its number as text, so it is turned back into the integer by which
    // readPlantReport searches. An entry without a designation is left out, which lets the number
    // stand in for it.
    for (const qmv::EntryFigures& e : control.rangeRows(sums, mode_).entries)
      if (!e.designation.empty()) texts[std::atoi(e.number.c_str())] = e.designation;
    return texts;
  }

 private:
  fs::path project_;
  std::string language_;
  int mode_;
  std::set<std::string> known_;
};

// Makes the plant report and returns the exit status. The control serves only as the source of the
// texts; it is declared before the reference to them and lives until the PDF is written.
int plantReport(const Options& o) {
  const int mode = o.mode ? o.mode : 1;
  // The report's words in the project's language (the panel's, unless --language), else English.
  std::unique_ptr<qmv::history::ProjectControl> control;
  qmv::hmi::Texts none;
  if (!o.project.empty()) {
    try {
      control = std::make_unique<qmv::history::ProjectControl>(o.project, "", o.language,
                                                               std::chrono::seconds(3), "qmv-report");
    } catch (const std::runtime_error& e) {
      // A project or language that cannot be opened counts as a bad command line, so this ends
      // with 2, unlike the failures of the history below.
      refuse(e.what());
    }
  }
  const qmv::hmi::Texts& texts = control ? control->runtime().texts() : none;
  qmv::report::PlantReport report;
  try {
    const std::unique_ptr<qmv::history::Store> store = openHistory(o);
    if (!store) return 1;
    ProjectDesignations designations(o.project, texts.language(), mode);
    report = qmv::report::readPlantReport(*store, {mode, o.from, o.to},
                                          static_cast<std::size_t>(o.top.value_or(50)), texts, designations);
  } catch (const qmv::Fault& f) {
    std::cerr << "qmv-report: " << f.description() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "qmv-report: " << e.what() << '\n';
    return 1;
  }
  // Tests the shifts and not the pairs: a range with shifts but without a single fault still gives
  // a report, which then says that there were no faults.
  if (report.shifts == 0) {
    std::cerr << "qmv-report: the history holds no shift of any machine from " << o.from << " to " << o.to
              << '\n';
    return 1;
  }
  try {
    qmv::report::writePlantReportPdf(report, texts, o.pdf);
  } catch (const std::exception& e) {
    std::cerr << "qmv-report: cannot write " << o.pdf << ": " << e.what() << '\n';
    return 1;
  }
  std::cout << "qmv-report: plant report of " << report.pairs.size() << " (machine, fault) pairs of "
            << report.machines.size() << " machines, " << report.shifts << " shifts (" << o.from << " - "
            << o.to << ") written to " << o.pdf << '\n';
  return 0;
}

}  // namespace

// Settles what the command line can get wrong before Qt is started and the history is opened. The
// plant report then branches off, and the rest serves the report of one machine, either of a
// single shift or of a range.
int main(int argc, char** argv) {
  const Options o = parse(std::vector<std::string>(argv + 1, argv + argc));
  if (o.help) {
    std::cout << qmv::cli::usage(kProgram, kOptions);
    return 0;
  }
  if (!o.project.empty())
    if (const std::string problem = qmv::checkProject(o.project); !problem.empty()) refuse(problem);
  if (!o.passwordFile.empty()) {
    try {
      // Read only to learn early whether it can be; the result is dropped, and openHistory passes
      // the path on with the address.
      qmv::history::readSecretFile(o.passwordFile);
    } catch (const std::exception& e) {
      refuse(e.what());
    }
  }
  if (!o.project.empty()) {
    qmv::hmi::Texts texts;
    // The texts are loaded here just to know the languages, so that an unknown one is refused for
    // both kinds of report before either begins.
    texts.loadFolder(o.project / "texts");
    const std::vector<std::string> languages = texts.languages();
    if (!o.language.empty() && std::find(languages.begin(), languages.end(), o.language) == languages.end())
      refuse("the project has no texts in " + o.language);
  }
  // The PDF writer needs fonts, not a display; Qt's remarks on its surroundings are no concern of
  // the report's reader (the program says its own problems).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform variable and this handler have to be in place before the QGuiApplication, which
  // reads the first and may already send messages to the second while it starts.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::cerr << "qmv-report: " << message.toStdString() << '\n';
  });
  QGuiApplication app(argc, argv);
  if (o.plant) return plantReport(o);

  std::unique_ptr<qmv::history::ProjectControl> control;
  try {
    control = std::make_unique<qmv::history::ProjectControl>(o.project, o.machine, o.language,
                                                             std::chrono::seconds(3), "qmv-report");
  } catch (const std::runtime_error& e) {
    // As in plantReport, a project, machine or language that cannot be opened ends with status 2.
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
    // parse left exactly one form, so an empty from means a live or an archived shift.
    if (o.from.empty()) {
      report = qmv::report::readShiftReport(*control, o.choice);
    } else {
      const std::unique_ptr<qmv::history::Store> store = openHistory(o);
      if (!store) return 1;
      int shifts = 0;
      // readRangeReport also hands back the number of shifts through its last argument. With 0 the
      // message can name the range, which is more exact than the check for missing tables below.
      report = qmv::report::readRangeReport(*control, *store, o.from, o.to, shifts);
      if (shifts == 0) {
        std::cerr << "qmv-report: the history holds no shift of " << control->machine() << " from " << o.from
                  << " to " << o.to << '\n';
        return 1;
      }
    }
  } catch (const qmv::Fault& f) {
    std::cerr << "qmv-report: " << f.description() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "qmv-report: " << e.what() << '\n';
    return 1;
  }
  // One valid table is enough. A mode without data keeps its section in the PDF, with a line that
  // says why it is empty.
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
