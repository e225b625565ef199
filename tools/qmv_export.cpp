// qmv-export: the whole fault table of one shift and mode as CSV, computed by the control as the
// panel shows it.
//   qmv-export --project DIR [--shift 1..7 | --archive DDMMYYSS] [--mode 1|2|3] [--language CODE]
//              --csv FILE
// Without --shift, --archive or --mode the operator's choices stand (the HMI's selected shift, the
// presets' mode); a choice made here is not saved.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "lifecycle/headless_host.h"
#include "lifecycle/project_check.h"
#include "lifecycle/project_runtime.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: qmv-export --project DIR [--shift 1..7 | --archive DDMMYYSS] [--mode 1|2|3]\n"
    "                  [--language CODE] --csv FILE\n"
    "Writes every entry of a shift's fault table as CSV (RFC 4180, UTF-8, a header row): number,\n"
    "designation, duration as hh:mm:ss and in seconds, count, MTBF and MPBF (alarms), ordered as the\n"
    "panel orders them, the marked faults first. The figures are the control's own, as the panel\n"
    "shows them.\n"
    "  --project DIR      the panel project (as qmv-panel --project)\n"
    "  --shift N          live shift N: 1 the running shift, 2..7 the ones before it\n"
    "  --archive DDMMYYSS the archived shift SS of that day\n"
    "                     (default: the shift the panel has selected)\n"
    "  --mode M           1 alarms, 2 warnings, 3 rejects (default: the operator's mode)\n"
    "  --language CODE    the designations' and the header's language, one of the project's texts/\n"
    "  --csv FILE         the file written (replaced whole, never half-written); - for standard output\n"
    "The operator's presets are read, never written. Exit status: 0; 1 when the shift has no data or\n"
    "the file cannot be written; 2 for a bad command line or a folder that is no panel project.\n";

struct Options {
  fs::path project;
  qmv::ViewChoice choice;
  std::string language;
  std::string csv;
  bool help = false;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "qmv-export: " << problem << '\n' << kUsage;
  std::exit(2);
}

int number(const std::string& option, const std::string& text, int lo, int hi) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
    usage(option + " takes " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + text);
  return value;
}

Options parse(const std::vector<std::string>& args) {
  Options o;
  bool shift = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
      continue;
    }
    if (a != "--project" && a != "--shift" && a != "--archive" && a != "--mode" && a != "--language" &&
        a != "--csv")
      usage("unknown option " + a);
    if (i + 1 >= args.size()) usage("missing value after " + a);
    const std::string& v = args[++i];
    if (a == "--project") {
      o.project = v;
    } else if (a == "--shift") {
      o.choice.shift = static_cast<std::int16_t>(number(a, v, 1, 7));
      shift = true;
    } else if (a == "--archive") {
      const bool digits =
          v.size() == 8 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
      const int day = digits ? std::stoi(v.substr(0, 2)) : 0, month = digits ? std::stoi(v.substr(2, 2)) : 0;
      if (!digits || day < 1 || day > 31 || month < 1 || month > 12)
        usage("--archive takes DDMMYYSS (day, month, year, shift), not " + v);
      o.choice.archive = v;
    } else if (a == "--mode") {
      o.choice.mode = static_cast<std::int16_t>(number(a, v, 1, 3));
    } else if (a == "--language") {
      o.language = v;
    } else {
      o.csv = v;
    }
  }
  if (o.help) return o;
  if (shift && !o.choice.archive.empty()) usage("--shift and --archive choose one shift: give one of them");
  if (o.project.empty()) usage("--project names the panel project");
  if (o.csv.empty()) usage("--csv names the file to write");
  return o;
}

const char* modeName(std::int16_t modus) {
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
    std::cout << kUsage;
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
  qmv::ProjectRuntime runtime(config, [](const fs::path& project) {
    return std::make_unique<qmv::HeadlessHost>(project, "qmv-export");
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
  // in: one fetch is the export, so nothing is watched.
  runtime.start();
  qmv::chooseView(runtime.control(), o.choice);
  runtime.show();
  runtime.settle();
  const qmv::TableRows rows = qmv::tableRows(runtime.control());
  if (!rows.valid) {
    std::cerr << "qmv-export: no data of the " << modeName(rows.modus) << " of " << rows.source
              << " (no such sheet in the data folder, or it does not hold that table)\n";
    return 1;
  }
  const std::string csv = qmv::tableCsv(rows, runtime.texts().language());
  if (o.csv == "-") {
    std::cout << csv << std::flush;
    return std::cout ? 0 : 1;
  }
  try {
    qmv::writeFileAtomically(o.csv, csv);
  } catch (const std::exception& e) {
    std::cerr << "qmv-export: cannot write " << o.csv << ": " << e.what() << '\n';
    return 1;
  }
  std::cout << "qmv-export: " << rows.entries.size() << " entries of the " << modeName(rows.modus) << " of "
            << rows.source << " written to " << o.csv << '\n';
  return 0;
}
