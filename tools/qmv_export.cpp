// qmv-export: the whole fault table of one shift and mode as CSV or as a workbook, computed by the
// control as the panel shows it.
//   qmv-export --project DIR [--shift 1..7 | --archive DDMMYYSS] [--mode 1|2|3|all] [--language CODE]
//              [--csv FILE] [--xlsx FILE]
// Without --shift, --archive or --mode the operator's choices stand (the HMI's selected shift, the
// presets' mode); a choice made here is not saved. --mode all makes a workbook of a sheet per mode.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "data/archive.h"
#include "lifecycle/headless_host.h"
#include "lifecycle/project_check.h"
#include "lifecycle/project_runtime.h"
#include "platform/atomic_file.h"
#include "workbook/table_workbook.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path project;
  qmv::ViewChoice choice;
  bool shiftGiven = false;
  std::string language;
  bool allModes = false;
  std::string csv, xlsx;
  bool help = false;
};

using qmv::cli::BadValue;
using qmv::cli::Shown;
using Value = const std::string&;

std::int16_t number(const char* option, Value text, int lo, int hi) {
  int value = 0;
  if (!qmv::cli::readNumber(text, value) || value < lo || value > hi)
    throw BadValue(std::string(option) + " takes " + std::to_string(lo) + " to " + std::to_string(hi) +
                   ", not " + text);
  return static_cast<std::int16_t>(value);
}

const std::array<qmv::cli::Option<Options>, 8> kOptions{{
    {{.name = "--project",
      .value = "DIR",
      .shown = Shown::Required,
      .help = "the panel project (as qmv-panel --project)"},
     [](Options& o, Value v) { o.project = v; }},
    {{.name = "--shift",
      .value = "1..7",
      .help = "the live shift: 1 the running shift, 2..7 the ones before it (default: the shift the panel "
              "has selected)"},
     [](Options& o, Value v) {
       o.choice.shift = number("--shift", v, 1, 7);
       o.shiftGiven = true;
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
    {{.name = "--mode",
      .value = "1|2|3|all",
      .help =
          "1 alarms, 2 warnings, 3 rejects, all: a workbook's sheet for each (default: the operator's mode)"},
     [](Options& o, Value v) {
       o.allModes = v == "all";
       if (!o.allModes) o.choice.mode = number("--mode", v, 1, 3);
     }},
    {{.name = "--language",
      .value = "CODE",
      .help = "the designations' and the header's language, one of the project's texts/"},
     [](Options& o, Value v) { o.language = v; }},
    {{.name = "--csv",
      .value = "FILE",
      .help = "the CSV written (replaced whole, never half-written); - for standard output"},
     [](Options& o, Value v) { o.csv = v; }},
    {{.name = "--xlsx",
      .value = "FILE",
      .help = "the workbook written (typed cells, a sheet per mode), as --csv; one of the two or both"},
     [](Options& o, Value v) { o.xlsx = v; }},
    {{.name = "--help", .alias = "-h", .shown = Shown::Hidden}, [](Options& o, Value) { o.help = true; }},
}};

const qmv::cli::Program kProgram{
    .name = "qmv-export",
    .about =
        "Writes every entry of a shift's fault table as CSV (RFC 4180, UTF-8 with a byte-order mark, a "
        "header row) or as a workbook: number, designation, duration as hh:mm:ss and in seconds, count, "
        "MTBF and MPBF (alarms), marked, and in the CSV the duration in days, ordered as the panel orders "
        "them, the marked faults first. The figures are the control's own, as the panel shows them.",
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
  if (o.shiftGiven && !o.choice.archive.empty())
    refuse("--shift and --archive choose one shift: give one of them");
  if (o.project.empty()) refuse("--project names the panel project");
  if (o.csv.empty() && o.xlsx.empty()) refuse("--csv or --xlsx names the file to write");
  if (o.allModes && !o.csv.empty()) refuse("--mode all makes a sheet for each mode: give --xlsx, not --csv");
  if (o.csv == "-" && o.xlsx == "-") refuse("--csv - and --xlsx - cannot both go to standard output");
  return o;
}

const char* modeWord(std::int16_t modus) {
  switch (modus) {
    case 1:
      return "alarms";
    case 2:
      return "warnings";
    case 3:
      return "rejects";
  }
  return "no mode";
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(std::vector<std::string>(argv + 1, argv + argc));
  if (o.help) {
    std::cout << qmv::cli::usage(kProgram, kOptions);
    return 0;
  }
  // Nothing is created (no log, no lock) before the project is known to be one.
  if (const std::string problem = qmv::checkProject(o.project); !problem.empty()) {
    std::cerr << "qmv-export: " << problem << '\n';
    return 2;
  }

  qmv::RuntimeConfig config;
  config.project = o.project;
  config.language = o.language;
  // The data objects' message boxes are held: a shift without data is told once, clearly, below.
  qmv::HeadlessHost* host = nullptr;
  qmv::ProjectRuntime runtime(config, [&host](const fs::path& project) {
    auto made = std::make_unique<qmv::HeadlessHost>(project, "qmv-export", qmv::HeadlessHost::Messages::Held);
    host = made.get();
    return made;
  });
  for (const std::string& refused : runtime.refused())
    std::cerr << "qmv-export: refused: " << refused << '\n';
  // No operator waits on the export: a panel saving its presets just then is waited for.
  runtime.control().process.ini.lockWait = std::chrono::seconds(3);
  const std::vector<std::string> languages = runtime.texts().languages();
  if (!o.language.empty() && std::find(languages.begin(), languages.end(), o.language) == languages.end()) {
    std::cerr << "qmv-export: the project has no texts in " << o.language << '\n';
    return 2;
  }

  // The control's life as the panel runs it, with the reader's mode and shift, until the data are
  // in: one fetch is each mode's export, so nothing is watched. A further mode is shown again, as a
  // host shows a control it hid, with that mode chosen.
  runtime.start();
  std::vector<std::int16_t> modes{o.choice.mode};
  if (o.allModes) modes = {1, 2, 3};
  std::vector<qmv::TableRows> tables;
  bool missing = false;
  for (const std::int16_t mode : modes) {
    qmv::ViewChoice choice = o.choice;
    choice.mode = mode;
    qmv::chooseView(runtime.control(), choice);
    runtime.show();
    runtime.settle();
    qmv::TableRows rows = qmv::tableRows(runtime.control());
    if (!rows.valid) {
      if (host) host->discardHeldMessages();
      std::cerr << "qmv-export: no data of the " << modeWord(rows.modus) << " of " << rows.source
                << " (no such sheet in the data folder, or it does not hold that table)\n";
      missing = true;
      continue;
    }
    // The table came although something failed on the way: that is told, as it happened.
    if (host) host->tellHeldMessages();
    tables.push_back(std::move(rows));
  }
  // With every mode, those that have data make the workbook.
  if (tables.empty() || (missing && !o.allModes)) return 1;

  const std::string language = runtime.texts().language();
  std::string csv, xlsx;
  try {
    if (!o.csv.empty()) csv = qmv::tableCsv(tables.front(), language);
    if (!o.xlsx.empty()) xlsx = qmv::tableWorkbook(tables, language);
  } catch (const std::exception& e) {
    std::cerr << "qmv-export: cannot make " << o.xlsx << ": " << e.what() << '\n';
    return 1;
  }
  std::string written;
  for (const qmv::TableRows& rows : tables)
    written += (written.empty() ? "" : ", ") + std::to_string(rows.entries.size()) + " entries of the " +
               modeWord(rows.modus);
  written += " of " + tables.front().source;
  int status = 0;
  for (const auto& [file, bytes] : {std::pair{o.csv, &csv}, std::pair{o.xlsx, &xlsx}}) {
    if (file.empty()) continue;
    if (file == "-") {
      std::cout << *bytes << std::flush;
      if (!std::cout) status = 1;
      continue;
    }
    try {
      qmv::writeFileAtomically(file, *bytes);
    } catch (const std::exception& e) {
      std::cerr << "qmv-export: cannot write " << file << ": " << e.what() << '\n';
      status = 1;
      continue;
    }
    // On standard error when the other file goes to standard output.
    (o.csv == "-" || o.xlsx == "-" ? std::cerr : std::cout)
        << "qmv-export: " << written << " written to " << file << '\n';
  }
  return status;
}
