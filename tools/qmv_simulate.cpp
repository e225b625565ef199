// qmv-simulate: the sample plant's line.
//   qmv-simulate --project DIR --init   writes the sheets of shifts 1 to 7 (the running shift is the
//                                       early shift of --date YYYY-MM-DD, today by default), the
//                                       archived shifts of the three days before, and the German
//                                       and English texts
//   qmv-simulate --project DIR          plays the running shift: every --interval seconds
//                                       (default 3) one minute of line time is added to the
//                                       running shift's sheet, which is replaced atomically, and
//                                       now and then the machine's first fault changes in
//                                       DIR/hmi_variables.txt; after eight hours of line time the
//                                       shift ends: it is archived, the live shifts move on and the
//                                       next shift begins; --cycles N stops after N rewrites
// Further options: --machine M1, --topic QMV_M1, --seed N (the run's random sequence).

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "plant.h"
#include "plant_files.h"
#include "platform/fault.h"

namespace fs = std::filesystem;
using namespace qmv::tools;

namespace {

constexpr int kLineSecondsPerCycle = 60;

struct Options {
  Plant plant;
  bool init = false;
  double interval = 3;
  std::optional<long> cycles;
  std::uint64_t runSeed = 1;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "qmv-simulate: " << problem << "\n"
            << "usage: qmv-simulate --project DIR [--init [--date YYYY-MM-DD]] [--interval SECONDS]\n"
            << "                    [--cycles N] [--machine NAME] [--topic NAME] [--seed N]\n";
  std::exit(2);
}

template <typename T>
T numberOption(const std::string& option, const std::string& text) {
  T value{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) usage("bad number for " + option + ": " + text);
  return value;
}

// Today on the machine's clock, in local time.
qmv::CivilDate today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Options parse(int argc, char** argv) {
  Options o;
  o.plant.today = today();
  bool topicGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--project") {
      o.plant.project = value();
    } else if (arg == "--init") {
      o.init = true;
    } else if (arg == "--interval") {
      o.interval = numberOption<double>(arg, value());
      if (!(o.interval > 0 && o.interval <= 3600)) usage("--interval must be above 0 and at most 3600");
    } else if (arg == "--cycles") {
      o.cycles = numberOption<long>(arg, value());
      if (*o.cycles < 0) usage("--cycles must not be negative");
    } else if (arg == "--machine") {
      o.plant.machine = value();
    } else if (arg == "--topic") {
      o.plant.topic = value();
      topicGiven = true;
    } else if (arg == "--seed") {
      o.runSeed = numberOption<std::uint64_t>(arg, value());
    } else if (arg == "--date") {
      const std::string d = value();
      int y = 0, m = 0, day = 0;
      if (std::sscanf(d.c_str(), "%4d-%2d-%2d", &y, &m, &day) != 3 || y < 2000 || y > 2099 || m < 1 ||
          m > 12 || day < 1 || day > 31)
        usage("--date takes YYYY-MM-DD (2000 to 2099), not " + d);
      o.plant.today = {y, m, day};
    } else {
      usage("unknown option " + arg);
    }
  }
  if (o.plant.project.empty()) usage("--project is required");
  if (!topicGiven) o.plant.topic = "QMV_" + o.plant.machine;
  o.plant.sizes = readModeSizes(o.plant.project);
  return o;
}

void setFirstFault(const Plant& plant, int number) {
  const fs::path file = plant.variablesFile();
  if (!fs::exists(file)) {
    std::cerr << "qmv-simulate: " << file.string() << " not found, first fault not published\n";
    return;
  }
  writeFileAtomically(file, withVariable(readFile(file), plant.firstFaultVariable(), std::to_string(number)),
                      kPlantFileWrite);
}

int runLine(const Options& o) {
  const fs::path sheetFile = o.plant.runningSheet();
  if (!fs::exists(sheetFile)) {
    std::cerr << "qmv-simulate: " << sheetFile.string() << " not found (run with --init first)\n";
    return 1;
  }
  LineRandom random(o.runSeed);
  const auto pause = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(o.interval));
  for (long cycle = 1; !o.cycles || cycle <= *o.cycles; ++cycle) {
    std::this_thread::sleep_for(pause);
    // Read anew each time, so that edits made to the sheet meanwhile are kept.
    Grid sheet(qmv::datalib::readSheet(sheetFile));
    const std::string account = stepLine(sheet, random, o.plant.sizes, kLineSecondsPerCycle);
    writeFileAtomically(sheetFile, sheet.csv(), kPlantFileWrite);
    std::cout << "cycle " << cycle << ": " << account;
    if (const std::string archived = endShiftWhenOver(o.plant); !archived.empty())
      std::cout << "; shift ended, archived as " << archived;
    if (random.chance(0.2)) {
      const int fault = pickFirstFault(sheet, random, o.plant.sizes);
      setFirstFault(o.plant, fault);
      std::cout << "; first fault " << fault;
    }
    std::cout << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  try {
    if (!o.init) return runLine(o);
    for (const fs::path& file : initPlant(o.plant)) std::cout << "wrote " << file.string() << "\n";
    return 0;
  } catch (const qmv::Fault& f) {
    std::cerr << "qmv-simulate: " << f.description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "qmv-simulate: " << e.what() << "\n";
  }
  return 1;
}
