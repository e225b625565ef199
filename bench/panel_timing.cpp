// qmv-panel-timing: the panel's speed as the operator meets it, in one run, as medians and as
// ratios that hold on a faster or slower machine.
//
//   rename    a line step of the running shift's sheet, written beside it and renamed over it as the
//             data-collection system does, to the end of the page's repaint that shows it; at each
//             N (alarm entries). Rounds alternate between the panel's own repaint of what changed
//             and a repaint of the whole page, so "changed/whole" compares the two on the same
//             machine state. "over read" is the panel's time over reading and splitting the same
//             sheet, the floor that a panel reading whole sheets cannot go below; "to data" the part
//             until the control has the new figures, "paint" the repaint itself.
//   locked    while another process holds the presets file's lock for 10 s, a zoom key pressed every
//             100 ms, from the press to the repainted page (median and worst), and whether the last
//             choice is in the file once the lock is free
//   start-up  qmv-panel started on the sample plant, to its first painted page, over a blank Qt
//             window of the page's size started the same way (a process each, alternating); with
//             --panel, another build's qmv-panel as well (say, the one before a change), in turn.
//
// With --mqtt URL the rename and locked rounds run with the live feed on (the panel's --mqtt to that
// broker), for a side-by-side run against one without.
//
// usage: qmv-panel-timing [--rounds N] [--sizes N,N,...] [--startups N] [--panel PATH]... [--mqtt URL]
//        qmv-panel-timing --blank WIDTH HEIGHT      the blank window: prints its first paint
// Without a display the offscreen platform is used, for the panel processes too; the start-up ratio
// is the panel PC's only with a display (xvfb-run -a -s "-screen 0 1280x1024x24" qmv-panel-timing).

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/panel_runtime.h"
#include "input/panel_input.h"
#include "lifecycle/lifecycle.h"
#include "platform/datalib/sheet_library.h"
#include "program/panel_feed.h"
#include "view/panel_widget.h"

extern "C" char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qmv::panel::PanelInput;
using qmv::panel::PanelRuntime;
using qmv::panel::PanelWidget;

// The live feed's broker (--mqtt); empty: no feed.
std::string feedUrl;

std::unique_ptr<qmv::panel::PanelFeed> makeFeed(PanelRuntime& runtime) {
  if (feedUrl.empty()) return nullptr;
  std::string error;
  qmv::panel::FeedRequest request;
  request.broker = *qmv::feed::parseBrokerUrl(feedUrl, error);
  request.prefix = "qmv-timing";
  return std::make_unique<qmv::panel::PanelFeed>(runtime, request);
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// --- the blank window ---------------------------------------------------------------------------

class BlankWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::black);
    std::cout << "first-paint " << monotonicNs() << std::endl;
    QCoreApplication::exit(0);
  }
};

int blankWindow(int argc, char** argv, int width, int height) {
  QApplication app(argc, argv);
  BlankWindow w;
  w.setFixedSize(width, height);
  w.show();
  return app.exec();
}

// --- the running shift's sheet ------------------------------------------------------------------

// The running shift of one machine with `n` alarms, as the sample plant's sheets lay it out (header
// rows 1..40, the alarms from row 41: number, duration in days, count), advanced by line steps.
class Line {
 public:
  explicit Line(int n) : counts_(static_cast<std::size_t>(n)), durations_(counts_.size()), random_(2022) {
    for (std::size_t k = 0; k < counts_.size(); ++k)
      if (random_() % 8 == 0) {
        counts_[k] = 1 + static_cast<int>(random_() % 25);
        durations_[k] = counts_[k] * (5 + static_cast<int>(random_() % 85)) / 86400.0;
      }
  }
  // One minute of line time: the run time grows, one or two alarms are counted.
  void step() {
    runTime_ += 60 / 86400.0;
    output_ += 20;
    for (int k = 1 + static_cast<int>(random_() % 2); k > 0; --k) {
      const std::size_t n = random_() % counts_.size();
      ++counts_[n];
      durations_[n] += (5 + static_cast<int>(random_() % 55)) / 86400.0;
    }
  }
  std::string csv() const {
    std::string s = "QMV,QMV_M1,M1\nShift,1\n\n\n\n\nShift date,2022-12-27\nShift time,06:00:00,14:00:00\n";
    for (int row = 9; row <= 40; ++row) {
      if (row == 15) s += "Run time [d]," + std::to_string(runTime_);
      if (row == 38) s += ",,,,Output," + std::to_string(output_);
      if (row == 40) s += ",Alarm,Duration [d],Count";
      s += '\n';
    }
    char cell[64];
    for (std::size_t k = 0; k < counts_.size(); ++k) {
      std::snprintf(cell, sizeof cell, ",%zu,%.6f,%d\n", k + 1, durations_[k], counts_[k]);
      s += cell;
    }
    return s;
  }

 private:
  std::vector<int> counts_;
  std::vector<double> durations_;
  double runTime_ = 0.1875;
  int output_ = 3800;
  std::mt19937 random_;
};

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A copy of the sample plant (configuration, texts, pictures) serving `n` alarms.
fs::path makeProject(const fs::path& folder, int n) {
  fs::remove_all(folder);
  fs::create_directories(folder.parent_path());
  fs::copy(QMV_SAMPLE_DIR, folder, fs::copy_options::recursive);
  fs::remove_all(folder / "Data");
  fs::remove_all(folder / "log");
  fs::remove(folder / "drive_c" / "TovinPresets.ini");
  fs::create_directories(folder / "Data");
  writeText(folder / "Parameter" / "Program.ini",
            "[Project]\nWithRejectCounter=true\nNumberOfAlarms=" + std::to_string(n) +
                "\nNumberOfWarnings=160\nNumberOfRejects=48\n");
  return folder;
}

struct RenameFigures {
  int n;
  std::vector<double> changed, whole, readSplit, toData, paint, wholePaint;
  int lost = 0;
};

RenameFigures renameToRepaint(const fs::path& work, int n, int rounds) {
  RenameFigures f{n, {}, {}, {}, {}, {}, {}};
  const fs::path project = makeProject(work / ("rename-" + std::to_string(n)), n);
  const fs::path sheet = project / "Data" / "QMV_M1_1d.csv";
  const fs::path temporary = project / "Data" / ".QMV_M1_1d.csv.tmp";
  Line line(n);
  writeText(sheet, line.csv());

  qmv::RuntimeConfig config;
  config.project = project;
  // Message boxes to standard error: nobody answers them here.
  PanelRuntime runtime(config, /*headless=*/true);
  PanelInput input(runtime, "");
  runtime.start();
  PanelWidget widget(runtime, input);
  runtime.show();
  runtime.settle();
  widget.show();
  const auto feed = makeFeed(runtime);

  bool delivered = false, repainted = false;
  Clock::time_point dataAt, paintFrom, paintTo;
  QObject::connect(&runtime, &PanelRuntime::changed, [&] {
    if (delivered) return;
    delivered = true;
    dataAt = Clock::now();
  });
  struct PaintStart : QObject {
    Clock::time_point* at;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) *at = Clock::now();
      return false;
    }
  } paintStart;
  paintStart.at = &paintFrom;
  widget.installEventFilter(&paintStart);
  QObject::connect(&widget, &PanelWidget::painted, [&] {
    if (!delivered || repainted) return;
    repainted = true;
    paintTo = Clock::now();
  });
  runtime.waitFor([] { return false; }, 300);  // the first page painted, the watchers settled

  for (int round = 0; round < 2 * rounds + 2; ++round) {
    const bool whole = round % 2 == 1;
    widget.setRepaintWhole(whole);
    line.step();
    writeText(temporary, line.csv());
    delivered = repainted = false;
    const Clock::time_point renamed = Clock::now();
    fs::rename(temporary, sheet);
    if (!runtime.waitFor([&] { return repainted; }, 3000)) {
      ++f.lost;
      continue;
    }
    if (round < 2) continue;  // the first of each kind warms up
    (whole ? f.whole : f.changed).push_back(ms(paintTo - renamed));
    (whole ? f.wholePaint : f.paint).push_back(ms(paintTo - paintFrom));
    if (!whole) f.toData.push_back(ms(dataAt - renamed));
    const Clock::time_point readFrom = Clock::now();
    const qmv::datalib::SheetText text = qmv::datalib::readSheet(sheet);
    const Clock::time_point readTo = Clock::now();
    if (text.rowCount() > 0) f.readSplit.push_back(ms(readTo - readFrom));
  }
  return f;
}

// --- presses while the presets file is locked ---------------------------------------------------

struct LockedFigures {
  std::vector<double> latency;
  bool saved = false;
};

LockedFigures lockedPresses(const fs::path& work, int seconds) {
  LockedFigures f;
  const fs::path project = work / "locked";
  fs::remove_all(project);
  fs::create_directories(work);
  fs::copy(QMV_SAMPLE_DIR, project, fs::copy_options::recursive);
  fs::remove_all(project / "log");
  const fs::path presets = project / "drive_c" / "TovinPresets.ini";
  fs::remove(presets);
  qmv::RuntimeConfig config;
  config.project = project;
  PanelRuntime runtime(config, /*headless=*/true);
  PanelInput input(runtime, "");
  runtime.start();
  PanelWidget widget(runtime, input);
  runtime.show();
  runtime.settle();
  widget.show();
  const auto feed = makeFeed(runtime);
  bool painted = false;
  QObject::connect(&widget, &PanelWidget::painted, [&] { painted = true; });
  runtime.waitFor([] { return false; }, 300);

  int held[2];
  if (pipe(held) != 0) return f;
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open((presets.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!write(held[1], &ok, 1);
    sleep(static_cast<unsigned>(seconds));
    _exit(0);
  }
  char ok = 'n';
  (void)!read(held[0], &ok, 1);
  close(held[0]);
  close(held[1]);
  const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
  int key = 1;
  while (ok == 'y' && Clock::now() < until) {
    painted = false;
    const Clock::time_point from = Clock::now();
    input.pressKey(runtime.control().ui.ZoomTaste(key));
    key = 3 - key;
    if (runtime.waitFor([&] { return painted; }, 3000)) f.latency.push_back(ms(Clock::now() - from));
    runtime.waitFor([] { return false; }, 100);
  }
  waitpid(holder, nullptr, 0);
  runtime.waitFor([&] { return !qmv::presetsWaiting(runtime.control()); }, 3000);
  std::ifstream in(presets);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  f.saved = text.find("Zoom=" + std::to_string(runtime.control().view.Zoom)) != std::string::npos;
  return f;
}

// --- start-up -----------------------------------------------------------------------------------

// Starts `argv` and returns the time from just before its start to the first paint it prints, in
// milliseconds; negative when it printed none.
double startToFirstPaint(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const long long from = monotonicNs();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string printed;
  char buffer[256];
  for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) > 0;)
    printed.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  long long at = 0;
  const std::size_t p = printed.find("first-paint ");
  if (spawned != 0 || p == std::string::npos ||
      std::sscanf(printed.c_str() + p, "first-paint %lld", &at) != 1)
    return -1;
  return static_cast<double>(at - from) / 1e6;
}

struct StartupFigures {
  std::vector<std::vector<double>> panels;  // per panel program
  std::vector<double> blank;
};

StartupFigures startUp(const fs::path& work, const std::string& self, const std::vector<std::string>& panels,
                       int rounds) {
  const fs::path project = work / "startup";
  fs::remove_all(project);
  fs::create_directories(work);
  fs::copy(QMV_SAMPLE_DIR, project, fs::copy_options::recursive);
  fs::remove_all(project / "log");
  StartupFigures f;
  f.panels.resize(panels.size());
  for (int round = 0; round < rounds + 1; ++round) {
    for (std::size_t k = 0; k < panels.size(); ++k) {
      const double panel =
          startToFirstPaint({panels[k], "--project", project.string(), "--quit-after-paint"});
      if (round > 0 && panel >= 0) f.panels[k].push_back(panel);  // the first start fills the caches
    }
    const double blank = startToFirstPaint({self, "--blank", "1280", "1024"});
    if (round > 0 && blank >= 0) f.blank.push_back(blank);
  }
  return f;
}

std::vector<int> sizesFrom(const std::string& text) {
  std::vector<int> sizes;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) sizes.push_back(std::stoi(part));
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  int rounds = 25, startups = 15;
  std::vector<int> sizes = {2048, 32000};
  std::vector<std::string> panels = {QMV_PANEL};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--blank" && i + 2 < argc)
      return blankWindow(argc, argv, std::stoi(argv[i + 1]), std::stoi(argv[i + 2]));
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::stoi(argv[++i]);
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes = sizesFrom(argv[++i]);
    } else if (a == "--startups" && i + 1 < argc) {
      startups = std::stoi(argv[++i]);
    } else if (a == "--panel" && i + 1 < argc) {
      panels.push_back(argv[++i]);
    } else if (a == "--mqtt" && i + 1 < argc) {
      std::string error;
      if (!qmv::feed::parseBrokerUrl(feedUrl = argv[++i], error)) {
        std::cerr << "qmv-panel-timing: " << error << '\n';
        return 2;
      }
    } else {
      std::cerr << "usage: qmv-panel-timing [--rounds N] [--sizes N,N,...] [--startups N] [--panel PATH]... "
                   "[--mqtt URL]\n";
      return 2;
    }
  }
  char selfPath[4096] = {};
  if (readlink("/proc/self/exe", selfPath, sizeof selfPath - 1) <= 0) return 1;
  const fs::path work = fs::temp_directory_path() / ("qmv-panel-timing-" + std::to_string(getpid()));
  int status = 0;
  std::string platform;
  {
    QApplication app(argc, argv);
    platform = QGuiApplication::platformName().toStdString();
    std::printf("%-9s %6s %10s %9s %13s %10s %10s %9s %9s   (medians of %d rounds each)\n", "rename", "N",
                "changed ms", "whole ms", "changed/whole", "over read", "to data ms", "paint ms", "whole ms",
                rounds);
    for (int n : sizes) {
      const RenameFigures f = renameToRepaint(work, n, rounds);
      const double changed = median(f.changed), whole = median(f.whole), read = median(f.readSplit);
      std::printf("%-9s %6d %10.2f %9.2f %13.2f %10.1f %10.2f %9.2f %9.2f\n", "", n, changed, whole,
                  whole > 0 ? changed / whole : 0, read > 0 ? changed / read : 0, median(f.toData),
                  median(f.paint), median(f.wholePaint));
      if (f.lost) {
        std::printf("          %d repaints did not come within 3 s\n", f.lost);
        status = 1;
      }
    }
  }
  {
    QApplication app(argc, argv);
    const LockedFigures f = lockedPresses(work, 10);
    const double worst = f.latency.empty() ? 0 : *std::max_element(f.latency.begin(), f.latency.end());
    std::printf("%-9s %10s %10s %8s %s\n", "locked", "press ms", "worst ms", "presses", "the last choice");
    std::printf("%-9s %10.1f %10.1f %8zu %s\n", "", median(f.latency), worst, f.latency.size(),
                f.saved ? "saved once the lock was free" : "LOST");
    if (!f.saved || f.latency.empty()) status = 1;
  }
  const StartupFigures s = startUp(work, selfPath, panels, startups);
  const double blank = median(s.blank);
  // Offscreen, nothing waits for a display: the blank window costs little more than the application.
  std::printf("%-9s %10s %10s %8s   (medians of %d starts each, on %s)\n", "start-up", "panel ms", "blank ms",
              "ratio", startups,
              platform == "offscreen" ? "offscreen: no display, ratio not the panel's" : platform.c_str());
  for (std::size_t k = 0; k < panels.size(); ++k) {
    const double panel = median(s.panels[k]);
    std::printf("%-9s %10.1f %10.1f %8.2f   %s\n", "", panel, blank, blank > 0 ? panel / blank : 0,
                k == 0 ? "" : panels[k].c_str());
    if (s.panels[k].empty()) status = 1;
  }
  if (s.blank.empty()) status = 1;
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
