// qmv-simulate: the sample plant's line.
//   qmv-simulate --init DIR             writes a whole panel project into DIR (see usage()); the
//                                       pictures are drawn by qmv-make-pictures
//   qmv-simulate --project DIR          plays the running shift: every --interval seconds one
//                                       minute of line time is added to the running shift's sheet,
//                                       which is replaced atomically, and now and then the
//                                       machine's first fault changes in DIR/hmi_variables.txt;
//                                       after eight hours of line time the shift ends: it is
//                                       archived, the live shifts move on and the next one begins

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using namespace qmv::tools;

namespace {

constexpr int kLineSecondsPerCycle = 60;

extern "C" char** environ;

struct Options {
  Plant plant;
  bool init = false;
  std::string makePictures;  // the picture generator --init runs; found when empty
  double interval = 3;
  std::optional<long> cycles;
  std::uint64_t runSeed = 1;
};

const char* const kUsage =
    "usage: qmv-simulate --init DIR [--date YYYY-MM-DD] [--machine NAME] [--topic NAME]\n"
    "                    [--make-pictures PROGRAM]\n"
    "       qmv-simulate --project DIR [--interval SECONDS] [--cycles N] [--seed N]\n"
    "--init writes a whole panel project into DIR (made when missing): the configuration files it\n"
    "lacks (hmi_variables.txt, Parameter/Program.ini, drive_c/TovinQMV/TQmv.ini,\n"
    "QMV_VazezeDur/QMV_VazezeDur.ini; an existing one is kept), the German and English texts, the\n"
    "sheets of the running shift (the early shift of --date, today by default), of the six shifts\n"
    "before it and of the archived shifts of the three days before; and, when DIR has none, the\n"
    "pictures, drawn by qmv-make-pictures (PROGRAM, else the one beside qmv-simulate).\n"
    "--project DIR plays the running shift of DIR: every --interval seconds (default 3) one minute\n"
    "of line time; the shift ends after eight hours and is archived. --cycles N stops after N steps.\n"
    "Run it on a working copy (bash scripts/panel makes build/sample-plant), never on a checkout's\n"
    "sample/: it rewrites the sheets and hmi_variables.txt.\n";

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "qmv-simulate: " << problem << "\n" << kUsage;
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
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--project") {
      o.plant.project = value();
    } else if (arg == "--init") {
      o.init = true;
      // "--init DIR" names the project as --project does.
      if (i + 1 < argc && argv[i + 1][0] != '-') o.plant.project = argv[++i];
    } else if (arg == "--make-pictures") {
      o.makePictures = value();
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
  if (o.plant.project.empty()) usage("a project folder is required (--init DIR or --project DIR)");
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

// The picture generator beside this program (both are installed to the same folder), else the
// build tree's.
std::string pictureProgram(const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::exists(self.parent_path() / "qmv-make-pictures"))
    return (self.parent_path() / "qmv-make-pictures").string();
#ifdef QMV_BUILD_MAKE_PICTURES
  if (fs::exists(QMV_BUILD_MAKE_PICTURES)) return QMV_BUILD_MAKE_PICTURES;
#endif
  return "";
}

bool hasPictures(const fs::path& project) {
  std::error_code ec;
  for (fs::directory_iterator it(qmv::Files::matchBelow(project, "QMV_VazezeDur"), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string ext = qmv::asciiLower(it->path().extension().string());
    if (ext == ".gif" || ext == ".bmp") return true;
  }
  return false;
}

// Runs the picture generator on the project, directly (no shell); false after saying why not.
bool drawPictures(const Options& o) {
  const std::string program = pictureProgram(o.makePictures);
  const std::string project = o.plant.project.string();
  if (program.empty()) {
    std::cerr << "qmv-simulate: the pictures were not drawn (no qmv-make-pictures beside qmv-simulate): run "
                 "qmv-make-pictures "
              << project << "\n";
    return false;
  }
  std::string arg0 = program, arg1 = project;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "qmv-simulate: " << program << " could not draw the pictures of " << project << "\n";
    return false;
  }
  std::cout << "drew the pictures with " << program << "\n";
  return true;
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
    return hasPictures(o.plant.project) || drawPictures(o) ? 0 : 1;
  } catch (const qmv::Fault& f) {
    std::cerr << "qmv-simulate: " << f.description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "qmv-simulate: " << e.what() << "\n";
  }
  return 1;
}
