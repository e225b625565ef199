// qmv-simulate: the sample plant's line.
//   qmv-simulate --init DIR             writes a whole panel project into DIR (see --help); the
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

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/option_table.h"
#include "plant.h"
#include "plant_files.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using namespace qmv::tools;

namespace {

// An eight-hour shift therefore takes 480 cycles, which is 24 minutes of pauses at the default
// interval of 3 seconds.
constexpr int kLineSecondsPerCycle = 60;

// Handed to posix_spawn so that the picture generator runs in this program's own environment.
extern "C" char** environ;

// The optional members tell an option left out from one given, since their defaults depend on the
// clock or on each other. parse() settles them and writes the result into plant, which the rest of
// the program works from.
struct Options {
  Plant plant;
  std::optional<qmv::CivilDate> date;  // --date; default today
  std::optional<int> minuteOfDay;      // --time; default now, or 10:30 with --date
  bool init = false;
  // Needed because the default topic is made from the machine's name, which is final only after
  // the last option has been read.
  bool topicGiven = false;
  std::string makePictures;  // the picture generator --init runs; found when empty
  double interval = 3;
  // Without a value the line runs until it is ended; 0 is a value and means no step at all.
  std::optional<long> cycles;
  std::uint64_t runSeed = 1;
  bool help = false;
};

namespace cli = qmv::cli;
using cli::BadValue;
using cli::Shown;
using Value = const std::string&;

// One reader for the double, long and 64-bit options. The option's name is passed in only for the
// message.
template <typename T>
T number(const char* option, Value text) {
  T value{};
  if (!cli::readNumber(text, value)) throw BadValue("bad number for " + std::string(option) + ": " + text);
  return value;
}

const std::array<cli::Option<Options>, 11> kOptions{{
    {{.name = "--init",
      .value = "DIR",
      .valueOptional = true,
      .shown = Shown::NewForm,
      .help = "writes a whole panel project into DIR (made when missing; without DIR, into the one of "
              "--project): the configuration files it lacks (hmi_variables.txt, Parameter/Program.ini, "
              "drive_c/TovinQMV/TQmv.ini, QMV_VazezeDur/QMV_VazezeDur.ini; an existing one is kept), the "
              "German and English texts, the sheets of the shift running at --date and --time, of the six "
              "shifts before it and of the archived shifts of the three days before; and, when DIR has none, "
              "the pictures"},
     [](Options& o, Value v) {
       o.init = true;
       // Without a DIR the folder is left alone, so that the one from --project stays in force.
       if (!v.empty()) o.plant.project = v;
     }},
    {{.name = "--date",
      .value = "YYYY-MM-DD",
      .help = "the day --init makes the plant on (2000 to 2099; default today)"},
     [](Options& o, Value v) {
       int y = 0, m = 0, day = 0;
       // Catches anything after the day: with a character left over, sscanf counts four items
       // instead of three, so 2024-05-01x is refused.
       char rest = 0;
       if (std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &day, &rest) != 3 || y < 2000 || y > 2099 ||
           m < 1 || m > 12 || day < 1 || day > 31)
         throw BadValue("--date takes YYYY-MM-DD (2000 to 2099), not " + v);
       // The range check lets 30 February through. Turned into a serial number and back, it comes
       // out as a day in March, whose number no longer matches the one typed.
       if (qmv::civilFromSerial(qmv::serialFromCivil(y, m, day)).day != day)
         throw BadValue("--date takes a real day, not " + v);
       o.date = qmv::CivilDate{y, m, day};
     }},
    {{.name = "--time",
      .value = "HH:MM",
      .help = "the time of day --init makes the plant at: the shift running then (early 06-14, late 14-22, "
              "night 22-06) is the running one, run so far (default now; 10:30 with --date)"},
     [](Options& o, Value v) {
       int h = -1, m = -1;
       char rest = 0;
       // The length of five demands both leading zeros, so 6:30 is refused and 06:30 is taken.
       if (v.size() != 5 || std::sscanf(v.c_str(), "%2d:%2d%c", &h, &m, &rest) != 2 || h < 0 || h > 23 ||
           m < 0 || m > 59)
         throw BadValue("--time takes HH:MM (00:00 to 23:59), not " + v);
       // Minutes since midnight: 06:30 becomes 6 * 60 + 30 = 390.
       o.minuteOfDay = h * 60 + m;
     }},
    {{.name = "--machine", .value = "NAME", .help = "the machine's name (default M1)"},
     [](Options& o, Value v) { o.plant.machine = v; }},
    {{.name = "--topic", .value = "NAME", .help = "the sheets' topic (default QMV_ and the machine's name)"},
     [](Options& o, Value v) {
       o.plant.topic = v;
       o.topicGiven = true;
     }},
    {{.name = "--make-pictures",
      .value = "PROGRAM",
      .help = "draws the pictures (default the qmv-make-pictures beside qmv-simulate)"},
     [](Options& o, Value v) { o.makePictures = v; }},
    {{.name = "--project",
      .value = "DIR",
      .shown = Shown::NewForm,
      .help = "plays the running shift of DIR: every --interval seconds one minute of line time; the shift "
              "ends after eight hours and is archived"},
     [](Options& o, Value v) { o.plant.project = v; }},
    {{.name = "--interval",
      .value = "SECONDS",
      .help = "the pause between two steps, above 0 and at most 3600 (default 3)"},
     [](Options& o, Value v) {
       o.interval = number<double>("--interval", v);
       // Written as a negated range so that NaN is refused too: each comparison with it is false,
       // and a test for too small or too large would let it pass.
       if (!(o.interval > 0 && o.interval <= 3600))
         throw BadValue("--interval must be above 0 and at most 3600");
     }},
    {{.name = "--cycles", .value = "N", .help = "stops after N steps (default: runs until ended)"},
     [](Options& o, Value v) {
       o.cycles = number<long>("--cycles", v);
       if (*o.cycles < 0) throw BadValue("--cycles must not be negative");
     }},
    {{.name = "--seed", .value = "N", .help = "the seed of the line's chance (default 1)"},
     [](Options& o, Value v) { o.runSeed = number<std::uint64_t>("--seed", v); }},
    {{.name = "--help", .alias = "-h", .endsParsing = true, .shown = Shown::Hidden},
     [](Options& o, Value) { o.help = true; }},
}};

const cli::Program kProgram{
    .name = "qmv-simulate",
    .about = "The sample plant's line: writes a panel project, or plays its running shift.",
    .closing =
        "Run it on a working copy (bash scripts/panel makes build/sample-plant), never on a checkout's "
        "sample/: it rewrites the sheets and hmi_variables.txt.",
};

// Like the history tool's, it ends the program with 2, which keeps a bad command line apart from
// the 1 of a failed run.
[[noreturn]] void refuse(const std::string& problem) {
  std::cerr << cli::refusal(kProgram, problem) << "\n";
  std::exit(2);
}

// Now on the machine's clock, in local time.
std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The form that fills the caller's own struct, rather than one shared by the whole process.
  localtime_r(&now, &local);
  return local;
}

// The sample's own moment for a day given alone: its early shift, four and a half hours in.
constexpr int kSampleMinute = 10 * 60 + 30;

// Besides reading the options this fills in what they left open. The order matters: the topic
// needs the final machine name, and the mode sizes are read from the project folder, so both come
// after the check that a folder was given.
Options parse(int argc, char** argv) {
  Options o;
  if (const std::string problem = cli::parse(kOptions, std::vector<std::string>(argv + 1, argv + argc), o);
      !problem.empty())
    refuse(problem);
  // Read once, so that the default day and the default time belong to the same moment even around
  // midnight.
  const std::tm now = localNow();
  const qmv::CivilDate date =
      o.date.value_or(qmv::CivilDate{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday});
  // --date alone gives 10:30, minute 630. With neither option, 14:05 now gives minute 845 of
  // today. --time alone is taken as a time today.
  runAt(o.plant, date, o.minuteOfDay.value_or(o.date ? kSampleMinute : now.tm_hour * 60 + now.tm_min));
  // Help ends the program here, ahead of the check for a project folder, so main() has no case for
  // it.
  if (o.help) {
    std::cout << cli::usage(kProgram, kOptions);
    std::exit(0);
  }
  if (o.plant.project.empty()) refuse("a project folder is required (--init DIR or --project DIR)");
  if (!o.topicGiven) o.plant.topic = "QMV_" + o.plant.machine;
  o.plant.sizes = readModeSizes(o.plant.project);
  return o;
}

// Publishes the fault by replacing one variable in the file's text. The whole file is rewritten,
// with its other content passed through withVariable.
void setFirstFault(const Plant& plant, int number) {
  const fs::path file = plant.variablesFile();
  // A missing file is reported but does not stop the line, which goes on stepping the sheet.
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
  // A program named by --make-pictures is taken without looking for it; if it cannot be run,
  // drawPictures() says so.
  if (!chosen.empty()) return chosen;
  std::error_code ec;
  // The link leads to the running executable itself, so the neighbour is found whatever the
  // current folder or the PATH is. With the error code, a failed read leads on to the next choice
  // instead of throwing.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::exists(self.parent_path() / "qmv-make-pictures"))
    return (self.parent_path() / "qmv-make-pictures").string();
#ifdef QMV_BUILD_MAKE_PICTURES
  // Compiled in only when the build defines the path, and still checked, as the build tree may be
  // gone by the time the program runs.
  if (fs::exists(QMV_BUILD_MAKE_PICTURES)) return QMV_BUILD_MAKE_PICTURES;
#endif
  return "";
}

// One picture is enough for a yes. A folder that is missing or cannot be read sets the error code,
// ends the loop and counts as having none.
bool hasPictures(const fs::path& project) {
  std::error_code ec;
  for (fs::directory_iterator it(qmv::Files::matchBelow(project, "QMV_VazezeDur"), ec), end; !ec && it != end;
       it.increment(ec)) {
    // Lowered first, so that files ending in .GIF or .BMP count as well.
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
  // posix_spawn wants an argument list of writable characters, closed by a null pointer, so it
  // gets copies of the two strings.
  std::string arg0 = program, arg1 = project;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  // The order of the tests carries the logic: there is a child to wait for only if the spawn
  // worked, and its exit status means something only if it ended normally. A generator killed by a
  // signal counts as failed.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "qmv-simulate: " << program << " could not draw the pictures of " << project << "\n";
    return false;
  }
  std::cout << "drew the pictures with " << program << "\n";
  return true;
}

// Each cycle pauses, reads the sheet, adds its minute, writes the sheet back, and then sees
// whether the shift is over. The file holds the state between cycles; only the random generator
// lives on in memory.
int runLine(const Options& o) {
  const fs::path sheetFile = o.plant.runningSheet();
  // Checked before the first pause, so that a folder never set up is reported at once.
  if (!fs::exists(sheetFile)) {
    std::cerr << "qmv-simulate: " << sheetFile.string() << " not found (run with --init first)\n";
    return 1;
  }
  // Made once, outside the loop, so that the draws continue from cycle to cycle and a given --seed
  // starts the same sequence again.
  LineRandom random(o.runSeed);
  // Converted from seconds as a double, so that an interval of 0.5 becomes half a second and is
  // not cut to 0.
  const auto pause = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(o.interval));
  // The missing value is tested first, so *o.cycles is read only when there is one.
  for (long cycle = 1; !o.cycles || cycle <= *o.cycles; ++cycle) {
    std::this_thread::sleep_for(pause);
    // Read anew each time, so that edits made to the sheet meanwhile are kept.
    Grid sheet(qmv::datalib::readSheet(sheetFile));
    const std::string account = stepLine(sheet, random, o.plant.sizes, kLineSecondsPerCycle);
    // Must come before endShiftWhenOver, which is given the plant and not this grid: the last
    // minute has to be in the file by then.
    writeFileAtomically(sheetFile, sheet.csv(), kPlantFileWrite);
    std::cout << "cycle " << cycle << ": " << account;
    if (const std::string archived = endShiftWhenOver(o.plant); !archived.empty())
      std::cout << "; shift ended, archived as " << archived;
    // About one cycle in five, which at the default interval is roughly every 15 seconds.
    if (random.chance(0.2)) {
      const int fault = pickFirstFault(sheet, random, o.plant.sizes);
      setFirstFault(o.plant, fault);
      std::cout << "; first fault " << fault;
    }
    // endl rather than a plain newline: the flush shows each cycle as it happens, also when the
    // output goes to a file or pipe.
    std::cout << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  try {
    // --init wins when --project is given as well; that option then only names the folder.
    if (!o.init) return runLine(o);
    for (const fs::path& file : initPlant(o.plant)) std::cout << "wrote " << file.string() << "\n";
    // Pictures already there are kept and the generator is not started. If it has to run and
    // fails, the status is 1 although the project's other files were written.
    return hasPictures(o.plant.project) || drawPictures(o) ? 0 : 1;
  } catch (const qmv::Fault& f) {
    std::cerr << "qmv-simulate: " << f.description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "qmv-simulate: " << e.what() << "\n";
  }
  return 1;
}
