// The rows' trend on the update path: the running shift's sheet changes, the library announces it,
// the control fetches and redraws, and the page asks for the rows' trend, as the panel repaints.
// On the sample plant (256 alarms, six earlier keys and the archive) through the project's runtime.
//
//   UpdatePath/trend:0   the trend off (no key in the component's INI file)
//   UpdatePath/trend:1   the trend on: the earlier shifts stay as they were, nothing is read again
//   EarlierShiftChanged  the trend on, key 2's sheet rewritten before each update instead: one
//                        earlier shift read again, the rows judged anew
// Each of these rewrites a sheet (not timed), then times filesChanged, the delivery and the rows.
// Their parts alone, off and on:
//   TrendRows            what a repaint asks for: the rows' trend, from what was read
//   FilesChanged         the library's look at its connected sheets, the trend's among them

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_host.h"
#include "lifecycle/headless_host.h"
#include "lifecycle/project_runtime.h"

namespace qmv::bench {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The sheet and a second version of it with one count changed (alarm 1's, in row 41), as a line
// changes a fault or two per update.
std::array<std::string, 2> versionsOf(const fs::path& sheet) {
  const std::string text = readAll(sheet);
  std::string other = text;
  std::size_t row = 0, at = 0;
  for (; row < 40 && at != std::string::npos; ++row) at = other.find('\n', at) + 1;
  const std::size_t count = other.find(',', other.find(',', other.find(',', at) + 1) + 1) + 1;
  other.insert(count, "1");
  return {text, other};
}

struct Plant {
  explicit Plant(bool trend) {
    const fs::path sample = QMV_SAMPLE_DIR;
    fs::create_directories(folder.path / "plant");
    for (const char* part : {"Data", "Parameter", "QMV_VazezeDur", "Standard", "drive_c", "drive_d", "texts",
                             "hmi_variables.txt"})
      if (fs::exists(sample / part))
        fs::copy(sample / part, folder.path / "plant" / part, fs::copy_options::recursive);
    // Sheets written long before the panel came up, as a plant's are: the library takes their time
    // and size as they are and reads no content to tell a rewrite within a file-time tick.
    for (const fs::directory_entry& e : fs::directory_iterator(folder.path / "plant" / "Data"))
      fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    if (trend)
      std::ofstream(folder.path / "plant" / "QMV_VazezeDur" / "QMV_VazezeDur.ini", std::ios::app)
          << "\n[Trend]\nShow=true\n";
    RuntimeConfig config;
    config.project = folder.path / "plant";
    runtime = std::make_unique<ProjectRuntime>(config, [](const fs::path& project) {
      return std::make_unique<HeadlessHost>(project, "qmv_trend_bench", HeadlessHost::Messages::Held);
    });
    runtime->start();
    runtime->show();
    runtime->settle();
  }
  void use(const std::string& sheet) {
    file = folder.path / "plant" / "Data" / sheet;
    versions = versionsOf(file);
  }
  void rewrite() { std::ofstream(file, std::ios::binary | std::ios::trunc) << versions[++variant % 2]; }
  void update() {
    runtime->library().filesChanged();
    runtime->deliverQueued();
    benchmark::DoNotOptimize(runtime->trendRows());
  }

  BenchFolder folder;
  std::unique_ptr<ProjectRuntime> runtime;
  fs::path file;
  std::array<std::string, 2> versions;
  int variant = 0;
};

void run(benchmark::State& state, Plant& plant) {
  const std::uint64_t before = plant.runtime->deliveries();
  for (auto _ : state) {
    state.PauseTiming();
    plant.rewrite();
    state.ResumeTiming();
    plant.update();
  }
  if (plant.runtime->deliveries() - before < state.iterations())
    state.SkipWithError("a rewrite was not delivered");
  if (plant.runtime->control().view.DataInvalid != 0) state.SkipWithError("the fetch was invalid");
}

void UpdatePath(benchmark::State& state) {
  Plant plant(state.range(0) != 0);
  plant.use("QMV_M1_1d.csv");
  run(state, plant);
  if (plant.runtime->trend()) state.counters["reads"] = static_cast<double>(plant.runtime->trend()->reads());
}

void EarlierShiftChanged(benchmark::State& state) {
  Plant plant(true);
  plant.use("QMV_M1_2d.csv");
  const std::uint64_t reads = plant.runtime->trend()->reads();
  run(state, plant);
  if (plant.runtime->trend()->reads() - reads < state.iterations())
    state.SkipWithError("key 2 was not read again");
}

void TrendRows(benchmark::State& state) {
  Plant plant(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(plant.runtime->trendRows());
}

void FilesChanged(benchmark::State& state) {
  Plant plant(state.range(0) != 0);
  for (auto _ : state) plant.runtime->library().filesChanged();
}

BENCHMARK(TrendRows)->ArgName("trend")->Arg(0)->Arg(1);
BENCHMARK(FilesChanged)->ArgName("trend")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdatePath)->ArgName("trend")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(EarlierShiftChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmv::bench

BENCHMARK_MAIN();
