// qmv-history: the project's shift history (drive_d/history.sqlite).
//   qmv-history ingest --project DIR [--replace]
//   qmv-history query --project DIR --from DATE --to DATE [--machine M] [--mode 1|2|3] [--csv [FILE]]
//   qmv-history query --plant [--project DIR] --from DATE --to DATE [--mode 1|2|3] [--csv [FILE]]
// with --database URL (an SQLite file or postgresql://...) in place of the project's file.
// ingest stores every archived shift of the data folder that the history lacks; query shows the
// faults of a range of days summed over its shifts, ordered as the panel orders a shift's table;
// --plant every machine's faults of the range as CSV, the most time lost first.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "history/ingest.h"
#include "history/open_store.h"
#include "history/project_control.h"
#include "history/sqlite_store.h"
#include "lifecycle/project_check.h"
#include "lifecycle/table_export.h"
#include "platform/atomic_file.h"
#include "platform/fault.h"

namespace fs = std::filesystem;

namespace {

// The kOptions lambdas fill this one option at a time, and parse() then judges the combination. An
// empty string or path means the option was not given, which the checks in parse() and main()
// count on.
struct Options {
  std::string command;
  fs::path project;
  std::string from, to, machine, language;
  // 0 stands for no --mode: query() then asks for the operator's mode and plantQuery() takes 1.
  // The option's lambda refuses a typed 0, so the two cases stay apart.
  int mode = 0;
  // Kept apart from csvFile because a bare --csv leaves that empty: this flag alone tells query()
  // to write CSV instead of the aligned table.
  bool csv = false;
  std::string csvFile;  // empty: standard output
  bool replace = false;
  std::string database;      // empty: the project's file
  std::string passwordFile;  // the database's password, when not libpq's own ways
  bool plant = false;
  bool help = false;
};

using qmv::cli::BadValue;
using qmv::cli::Shown;
using Value = const std::string&;

// Each entry pairs an option's description with the lambda that stores its value. The same table
// drives both cli::parse and cli::usage, so an option is added in one place. The array's size has
// to grow with it: one entry too many does not compile, one too few leaves a blank entry at the
// end.
const std::array<qmv::cli::Option<Options>, 12> kOptions{{
    {{.name = "--project",
      .value = "DIR",
      .help = "the panel project (as qmv-panel --project); its history is drive_d/history.sqlite"},
     [](Options& o, Value v) { o.project = v; }},
    {{.name = "--database",
      .value = "URL",
      .help = "the history elsewhere: an SQLite file, or a plant's PostgreSQL database as "
              "postgresql://[USER@]HOST[:PORT]/DB[?sslmode=...] (no password in it)"},
     [](Options& o, Value v) { o.database = v; }},
    {{.name = "--database-password-file",
      .value = "FILE",
      .shown = Shown::Nested,
      .help = "the database's password, in a file only its owner may read (or libpq's ~/.pgpass, "
              "PGPASSFILE or a service file)"},
     [](Options& o, Value v) { o.passwordFile = v; }},
    {{.name = "--plant",
      .help = "query: every machine's faults of the range, as CSV, the longest duration first (for "
              "rejects the highest count)"},
     [](Options& o, Value) { o.plant = true; }},
    {{.name = "--replace", .help = "ingest: read and store again the shifts the history holds already"},
     [](Options& o, Value) { o.replace = true; }},
    {{.name = "--from", .value = "DATE", .help = "query: the first day of the range, YYYY-MM-DD"},
     [](Options& o, Value v) { o.from = qmv::cli::readDay("--from", v); }},
    {{.name = "--to", .value = "DATE", .shown = Shown::Joined, .help = "query: the last day, included"},
     [](Options& o, Value v) { o.to = qmv::cli::readDay("--to", v); }},
    {{.name = "--machine",
      .value = "M",
      .help = "query: the machine, by designation (M1) or number (default: the panel's machine)"},
     [](Options& o, Value v) { o.machine = v; }},
    {{.name = "--mode",
      .value = "1|2|3",
      .help = "query: 1 alarms, 2 warnings, 3 rejects (default: the operator's mode)"},
     [](Options& o, Value v) {
       // Read into a local first, so that o.mode changes only once the number has passed the range
       // check.
       int mode = 0;
       if (!qmv::cli::readNumber(v, mode) || mode < 1 || mode > 3)
         throw BadValue("--mode takes 1, 2 or 3, not " + v);
       o.mode = mode;
     }},
    {{.name = "--csv",
      .value = "FILE",
      .valueOptional = true,
      .help = "query: the table as CSV, as qmv-export writes it, into FILE (replaced whole) or, without "
              "FILE, to standard output"},
     [](Options& o, Value v) {
       // The FILE is optional, so the flag is set whether or not a name came with it.
       o.csv = true;
       o.csvFile = v;
     }},
    {{.name = "--language", .value = "CODE", .help = "query: the designations' and the header's language"},
     [](Options& o, Value v) { o.language = v; }},
    {{.name = "--help", .alias = "-h", .shown = Shown::Hidden}, [](Options& o, Value) { o.help = true; }},
}};

// Printed by --help and by refuse(). The exit statuses named in the closing text are kept by hand
// in refuse(), parse(), main() and the functions main() returns from, so a change there has to be
// made here as well.
const qmv::cli::Program kProgram{
    .name = "qmv-history ingest|query",
    .about =
        "ingest stores every archived shift of the project's data folder in the project's history "
        "(drive_d/history.sqlite) that it does not hold yet, each shift whole in one transaction, "
        "read by the control as the panel shows it; a progress bar shows on a terminal.\n"
        "query shows the table of a range of days of one machine and mode: each fault's figures "
        "summed over the range's shifts, MTBF and MPBF over the range's run time and output, "
        "ordered as the panel orders a shift's table (the operator's sort key, the marked faults "
        "first).\n"
        "query --plant gives every machine's faults of the range as CSV, the most time lost first. "
        "--database names the history in place of the project's file: another SQLite file, or the "
        "plant's PostgreSQL database (as libpq reads the URL; TLS as its sslmode says).",
    .closing =
        "The operator's presets are read, never written. Exit status: 0; 1 when a shift could not "
        "be read or stored, the range holds no shift, the database cannot be reached, or the file "
        "cannot be written; 2 for a bad command line (a --database URL holding a password), a "
        "password file that others may read, or a folder that is no panel project.",
};

// Writes to standard error, which keeps standard output free for a CSV being piped. It never
// returns, so the checks in parse() can go on as if their condition held. It is called only while
// the command line is read, before any store is open.
[[noreturn]] void refuse(const std::string& problem) {
  std::cerr << "qmv-history: " << problem << '\n' << qmv::cli::usage(kProgram, kOptions);
  std::exit(2);
}

// Takes the arguments by value because it removes the command word from them. It returns only for
// a request for help or for a combination of options that passed each check; otherwise the program
// ends here with status 2.
Options parse(std::vector<std::string> args) {
  Options o;
  // The command is looked for in the first place only, and taken out so that the option table sees
  // nothing but what follows it.
  if (!args.empty() && (args[0] == "ingest" || args[0] == "query")) {
    o.command = args[0];
    args.erase(args.begin());
  }
  if (const std::string problem = qmv::cli::parse(kOptions, args, o); !problem.empty()) refuse(problem);
  // Help leaves before the checks below, so that --help alone works without a command or a
  // project.
  if (o.help) return o;
  if (o.command.empty()) refuse("say what to do: ingest or query");
  if (!o.database.empty()) {
    // One line, without the usage: the address itself is what to change.
    if (const std::string problem = qmv::history::databaseUrlProblem(o.database); !problem.empty()) {
      std::cerr << "qmv-history: " << problem << '\n';
      std::exit(2);
    }
  }
  if (!o.passwordFile.empty() && !qmv::history::isPostgresUrl(o.database))
    refuse("--database-password-file goes with a postgresql:// --database");
  // A plant query never builds a ProjectControl; it would need the project only to find the
  // history file. With --database naming the history, nothing is left that needs the folder.
  const bool plantOnly = o.command == "query" && o.plant && !o.database.empty();
  if (o.project.empty() && !plantOnly)
    refuse("--project names the panel project (a plant query of a --database needs none)");
  if (o.command == "query") {
    if (o.from.empty() || o.to.empty()) refuse("query takes the range of days: --from DATE --to DATE");
    // The days are compared as text, which gives calendar order only while both are in the form
    // YYYY-MM-DD: 2024-03-09 sorts before 2024-03-10 because 0 comes before 1. Equal days pass and
    // make a range of one day.
    if (o.from > o.to) refuse("--from " + o.from + " is after --to " + o.to);
    if (o.plant && (!o.machine.empty() || !o.language.empty()))
      refuse("--plant is every machine's: --machine and --language are a machine's query's");
  } else if (!o.from.empty() || !o.to.empty() || !o.machine.empty() || o.mode || o.csv ||
             !o.language.empty() || o.plant) {
    // Only ingest gets here, since the command is one of two and not empty. Refusing the query's
    // options beats ignoring them: someone giving --from would otherwise believe that only part of
    // the archive was read.
    refuse(
        "ingest reads the whole archive: --from, --to, --machine, --mode, --csv, --language and --plant "
        "are the query's");
  }
  return o;
}

// A bar on the terminal, redrawn in place; nothing when standard error is a file or a pipe.
class Progress {
 public:
  // The terminal is asked for once; each later call only looks at the answer.
  Progress() : shown_(isatty(STDERR_FILENO) != 0) {}
  void operator()(int done, int total) {
    // Also guards the division below, as an archive without shifts has a total of 0.
    if (!shown_ || total <= 0) return;
    constexpr int kWidth = 40;
    // Multiplied before dividing, because whole-number done / total would stay 0 until the end.
    // With 5 of 8 shifts done, 5 * 40 / 8 gives 25 signs and 15 blanks.
    const int filled = done * kWidth / total;
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << done << '/' << total
              << " shifts" << std::flush;
    // The carriage return kept the cursor on the bar's line; this ends it, so that the next
    // message starts on a line of its own.
    if (done == total) std::cerr << '\n';
  }

 private:
  bool shown_;
};

// Returns 1 as soon as one shift had a problem, even when others were stored, so the counts are
// printed in either case.
int ingest(const Options& o, qmv::history::Store& store) {
  Progress progress;
  qmv::history::IngestOptions options;
  options.replace = o.replace;
  // The lambda holds a reference to the local bar, so the options must not be used after this
  // function returns.
  options.progress = [&](int done, int total) { progress(done, total); };
  const qmv::history::IngestResult r = qmv::history::ingestArchive(o.project, store, options);
  // checkpoint() belongs to the SQLite store alone. For another kind of store the cast gives null
  // and the step is left out.
  if (auto* file = dynamic_cast<qmv::history::SqliteStore*>(&store)) file->checkpoint();
  // Printed after ingestArchive has returned, so the messages do not break into the bar while it
  // is redrawn.
  for (const std::string& problem : r.problems) std::cerr << "qmv-history: " << problem << '\n';
  std::cout << "qmv-history: " << r.total << " archived shifts, " << r.stored << " stored, " << r.held
            << " held already\n";
  return r.problems.empty() ? 0 : 1;
}

// Any value outside 1 to 3 falls back to the first name, so the index stays inside the array.
const char* modeName(int modus) {
  static constexpr const char* kNames[] = {"no mode", "alarms", "warnings", "rejects"};
  return kNames[modus >= 1 && modus <= 3 ? modus : 0];
}

// The table for a reader: the CSV's columns, aligned.
void printTable(const qmv::TableRows& rows, const std::string& language) {
  // All cells are gathered before anything is printed, since a column's width is known only after
  // its last row.
  std::vector<std::vector<std::string>> lines;
  lines.push_back(qmv::tableCsvHeader(rows, language));
  // This relies on the mark being the header's last column; a column added after it in
  // tableCsvHeader would be dropped in its place.
  lines.back().pop_back();  // the mark column shows as "*" after the number
  for (const qmv::EntryFigures& f : rows.entries) {
    std::vector<std::string> line{f.number + (f.marked ? "*" : ""), f.designation};
    // The cells must follow the header's order: a second figure that is a duration comes before
    // the count, with its seconds beside it, and any other comes after the count.
    if (rows.hasSecond && rows.secondIsDuration) {
      line.push_back(f.second);
      // secondValue is in days, so 0.0125 gives 0.0125 * 86400 = 1080 seconds.
      line.push_back(std::to_string(std::llround(f.secondValue * 86400.0)));
    }
    line.push_back(f.count);
    if (rows.hasSecond && !rows.secondIsDuration) line.push_back(f.second);
    if (rows.hasMtbf) {
      // A missing figure still takes a blank cell, or the cells after it would move one column to
      // the left.
      line.push_back(f.mtbf.value_or(""));
      line.push_back(f.mpbf.value_or(""));
    }
    lines.push_back(std::move(line));
  }
  std::vector<std::size_t> widths;
  for (const auto& line : lines)
    for (std::size_t k = 0; k < line.size(); ++k) {
      // The list of widths grows with the longest line met, so no count of columns is needed
      // beforehand.
      if (widths.size() <= k) widths.push_back(0);
      widths[k] = std::max(widths[k], line[k].size());
    }
  for (const auto& line : lines) {
    for (std::size_t k = 0; k < line.size(); ++k) {
      // The designation left, the figures right.
      std::cout << (k ? "  " : "") << (k == 1 ? std::left : std::right)
                << std::setw(static_cast<int>(widths[k])) << line[k];
    }
    std::cout << '\n';
  }
}

// A query's CSV to --csv FILE (replaced whole) or, without FILE, to standard output; `count` `what`
// names what the file holds in the line that says it was written.
int writeCsv(const Options& o, const std::string& csv, std::size_t count, const char* what) {
  if (o.csvFile.empty()) {
    // No line about the written entries here: it would end up inside the CSV. The flush comes
    // before the stream is tested, because a failed write, on a full disk for example, may show
    // only then.
    std::cout << csv << std::flush;
    return std::cout ? 0 : 1;
  }
  try {
    qmv::writeFileAtomically(o.csvFile, csv);
  } catch (const std::exception& e) {
    // Caught here rather than in main() so that the message can name the file.
    std::cerr << "qmv-history: cannot write " << o.csvFile << ": " << e.what() << '\n';
    return 1;
  }
  std::cout << "qmv-history: " << count << ' ' << what << " written to " << o.csvFile << '\n';
  return 0;
}

// The machine and mode are settled first, as the store is asked for exactly one of each. The store
// sums the shifts, and the control turns the sums into the rows that both the CSV and the printed
// table are made from.
int query(const Options& o, qmv::history::Store& store) {
  qmv::history::ProjectControl control(o.project, o.machine, o.language);
  const int mode = o.mode ? o.mode : control.operatorMode();
  const qmv::history::RangeSums sums = store.query({control.machine(), mode, o.from, o.to});
  // Tests the number of shifts, not of faults: a range whose shifts had no fault still gets its
  // table.
  if (sums.shifts == 0) {
    std::cerr << "qmv-history: the history holds no shift of " << control.machine() << " from " << o.from
              << " to " << o.to << " with its " << modeName(mode) << '\n';
    return 1;
  }
  const qmv::TableRows rows = control.rangeRows(sums, mode);
  // Taken from the control because o.language is empty when no --language was given.
  const std::string language = control.runtime().texts().language();
  if (o.csv) return writeCsv(o, qmv::tableCsv(rows, language), rows.entries.size(), "entries");
  std::cout << control.machine() << ", " << modeName(mode) << ", " << o.from << " to " << o.to << ": "
            << sums.shifts << (sums.shifts == 1 ? " shift" : " shifts");
  // Run time and output are shown only beside the MTBF and MPBF columns. runTime is in days, so
  // 1.25 prints as 30.0 h. The number format set here stays on the stream, which does no harm as
  // printTable writes only text.
  if (rows.hasMtbf)
    std::cout << ", run time " << std::fixed << std::setprecision(1) << sums.runTime * 24 << " h, output "
              << std::setprecision(0) << sums.output;
  std::cout << '\n';
  printTable(rows, language);
  return 0;
}

// h:mm:ss, the hours running past a day.
std::string clock(double days) {
  // Rounded to whole seconds before it is split, so that no part can show 60: 59.6 seconds become
  // 60 and print as 0:01:00. The hours are not cut at 24, so 1.5 days print as 36:00:00.
  const long long seconds = std::llround(days * 86400.0);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string number(double value) {
  char text[32];
  // Fifteen digits print a whole count without decimals, 12 as 12, and hide the last-digit noise
  // of summed doubles: 0.1 + 0.2 prints as 0.3.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The plant's Pareto as CSV, framed as qmv-export frames its table: each machine's fault with its
// sums and the running share of the range's total (of the duration; for rejects of the count).
std::string plantCsv(const std::vector<qmv::history::PlantRow>& rows, int mode) {
  const bool rejects = mode == 3;
  // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
  std::string out = "\xEF\xBB\xBF";
  out += rejects ? "Machine,Number,Count,Reject counter,Shifts,Cumulative %\r\n"
                 : "Machine,Number,Duration,Duration [s],Count,Shifts,Cumulative %\r\n";
  // The whole total has to be known before the first row's share can be written, hence two passes
  // over the rows.
  double total = 0;
  for (const auto& r : rows) total += rejects ? r.count : r.duration;
  double running = 0;
  for (const auto& r : rows) {
    // The share builds up in the order the store returned the rows; nothing is sorted here.
    // Durations of 60, 30 and 10 give 60.0, 90.0 and 100.0.
    running += rejects ? r.count : r.duration;
    char share[16];
    // Rows whose figures add up to 0 get a share of 0.0 instead of a division by zero.
    std::snprintf(share, sizeof share, "%.1f", total > 0 ? 100.0 * running / total : 0.0);
    // Only the machine's name goes through csvField; the other fields are built from numbers and
    // hold no comma or quote.
    out += qmv::csvField(r.machine) + ',' + std::to_string(r.fault) + ',';
    if (rejects)
      out += number(r.count) + ',' + number(r.second);
    else
      out += clock(r.duration) + ',' + std::to_string(std::llround(r.duration * 86400.0)) + ',' +
             number(r.count);
    out += ',' + std::to_string(r.shifts) + ',' + share + "\r\n";
  }
  return out;
}

int plantQuery(const Options& o, qmv::history::Store& store) {
  // No ProjectControl exists here to ask for an operator's mode, so the default is fixed at
  // alarms.
  const int mode = o.mode ? o.mode : 1;
  const std::vector<qmv::history::PlantRow> rows = store.plant({mode, o.from, o.to});
  if (rows.empty()) {
    std::cerr << "qmv-history: the history holds no " << modeName(mode) << " of any machine from " << o.from
              << " to " << o.to << '\n';
    return 1;
  }
  return writeCsv(o, plantCsv(rows, mode), rows.size(), "rows");
}

}  // namespace

// Checks run from cheap to costly: the command line, the project folder, the password file, and
// only then the database. The first three end with 2, whatever fails later with 1.
int main(int argc, char** argv) {
  const Options o = parse(std::vector<std::string>(argv + 1, argv + argc));
  if (o.help) {
    std::cout << qmv::cli::usage(kProgram, kOptions);
    return 0;
  }
  // The project can be empty here only for help, handled above, or for a plant query with its own
  // --database.
  if (!o.project.empty()) {
    if (const std::string problem = qmv::checkProject(o.project); !problem.empty()) {
      std::cerr << "qmv-history: " << problem << '\n';
      return 2;
    }
  }
  if (!o.passwordFile.empty()) {
    try {
      // Read only to find out early whether it can be; the result is dropped and openStore gets
      // the path. A failure here returns 2, while in the block below it would return 1.
      qmv::history::readSecretFile(o.passwordFile);
    } catch (const std::exception& e) {
      std::cerr << "qmv-history: " << e.what() << '\n';
      return 2;
    }
  }
  try {
    qmv::history::DatabaseAddress address{o.database, o.passwordFile};
    // parse() let the project be empty only when a database was named, so this path is never built
    // from nothing.
    if (address.url.empty()) address.url = qmv::history::projectHistoryFile(fs::absolute(o.project)).string();
    const std::unique_ptr<qmv::history::Store> store = qmv::history::openStore(address);
    if (o.command == "ingest") return ingest(o, *store);
    return o.plant ? plantQuery(o, *store) : query(o, *store);
  } catch (const qmv::Fault& f) {
    // A Fault carries its text in description(), so it has its own handler. Both handlers fall
    // through to the return of 1 below.
    std::cerr << "qmv-history: " << f.description() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "qmv-history: " << e.what() << '\n';
  }
  return 1;
}
