// One whole update of the status table from a sheet on disk (fetch, ordering and marks, scale, row
// values, bars) over the real sheet library, against reading and splitting the same sheet alone.
//
//   Update        the sheet was rewritten before each update, so the library reads it again
//   RepeatUpdate  the same data once more: nothing to read, little to redraw
//   ReadSplit     readSheet of the same file, the floor an update cannot go below
//   Ordering      WerteSortieren alone on the table an update fetched, its kept result dropped
//                 before each call: the ordering and marks without the noise of the file's rewrite
//   UpdateOverReadSplit
//                 both on each rewrite, one after the other (which one first alternates), timed
//                 apart: "ratio" is the update's time over reading and splitting, robust against a
//                 machine whose speed drifts between two benchmarks
//
// Arguments: N alarm entries, number of marks; for UpdateOverReadSplit also how many entries each
// rewrite changes (0: all of them; 1 or 2: a real line, where a step changes a fault or two).

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>

#include "bench_host.h"
#include "data/fetch.h"
#include "data/shift_change.h"
#include "table/sorting.h"

namespace qmv::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRowsBeforeEntries = 40;

// A mode-1 sheet: run time in B15, output count in F38, entries in B..D from row 41. Counts are
// spread so that the library has to order them; `variant` changes the file's size and content,
// of every entry or (with `changed` 1 or 2) of that many entries only.
std::string sheetText(int entries, int variant, int changed = 0) {
  std::string s;
  s.reserve(static_cast<std::size_t>(entries) * 24 + 256);
  for (int row = 1; row <= 40; ++row) {
    if (row == 15) s += variant % 2 == 0 ? ",0.25" : ",0.250";
    if (row == 38) s += ",,,,,10000";
    s += '\n';
  }
  for (int e = 0; e < entries; ++e) {
    // The changed entries stand apart, one in the first third and one in the last.
    const bool changes = changed == 0 || e == entries / 3 || (changed == 2 && e == entries - entries / 4);
    const int count = 1 + (e * 7919 + (changes ? variant : 0)) % 97;
    s += ',';
    s += std::to_string(e + 1);
    s += ',';
    s += std::to_string(count * 0.0007);
    s += ',';
    s += std::to_string(count);
    s += '\n';
  }
  return s;
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct Scene {
  Scene(int entries, int marks, int changed = 0) : process(bp.platform), control(process) {
    ScreenGeometry& g = process.screen;
    g.Resolution = 1280;
    g.ResolutionText = "1280";
    g.ScaleX = g.ScaleY = 1;
    g.TwipsPerPixelX = g.TwipsPerPixelY = 15;

    StatusView& v = control.view;
    v.Modus = 1;
    v.Sort = kFalse;
    v.Zoom = 60;
    v.SelectedShift = 1;
    v.Topic = "Line1";
    v.MachinePrefix = "M1";
    v.NumberOfAlarms = static_cast<std::int16_t>(entries);
    v.BarLeft = 8225;
    v.BarWidth = 5010;
    // Marks spread over the fault numbers; more marks than entries mark numbers no entry carries.
    v.NumberOfTags = static_cast<std::int16_t>(marks);
    for (int t = 0; t < marks; ++t)
      v.Tag(t) = static_cast<std::int16_t>(marks <= entries ? 1 + t * (entries / marks) : t + 1);
    bp.variables.define("Ch1.M1_T_zyk_fehler<.mM1_erstwert_bde>", Value::i16(17));

    sheet = bp.data.dataFolder() / "Line1_1d.csv";
    versions = {sheetText(entries, 0, changed), sheetText(entries, 1, changed)};
    rewrite();
    v.DatenQmv = bp.data.create();
    v.DatenQmv->Open(shiftSourceName(control) + statisticsRanges(control), 0, 5000);
  }
  // Alternates between two versions made once, so that the paused part of an iteration is one write.
  void rewrite() { writeFile(sheet, versions[static_cast<std::size_t>(++variant % 2)]); }
  // False (and the benchmark skipped) when the update did not show valid data or reported.
  bool healthy(benchmark::State& state) const {
    if (control.view.DataInvalid != 0) state.SkipWithError("the fetch was invalid");
    if (bp.reports != 0) state.SkipWithError("the update reported failures");
    return control.view.DataInvalid == 0 && bp.reports == 0;
  }

  BenchPlatform bp;
  Process process;
  Control control;
  fs::path sheet;
  std::array<std::string, 2> versions;
  int variant = 0;
};

void Update(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  HoleDaten(scene.control);
  for (auto _ : state) {
    state.PauseTiming();
    scene.rewrite();
    state.ResumeTiming();
    HoleDaten(scene.control);
  }
  scene.healthy(state);
  state.SetComplexityN(state.range(0));
}

void RepeatUpdate(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  HoleDaten(scene.control);
  for (auto _ : state) HoleDaten(scene.control);
  scene.healthy(state);
  state.SetComplexityN(state.range(0));
}

void Ordering(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  HoleDaten(scene.control);
  const Table fetched = scene.control.view.FaultTable;
  for (auto _ : state) {
    state.PauseTiming();
    scene.control.view.FaultTable = fetched;
    scene.control.keptOrdering.origin = 0;
    state.ResumeTiming();
    WerteSortieren(scene.control, scene.control.view.NumberOfAlarms);
  }
  scene.healthy(state);
}

void ReadSplit(benchmark::State& state) {
  BenchFolder folder;
  const fs::path file = folder.path / "data" / "Line1_1d.csv";
  writeFile(file, sheetText(static_cast<int>(state.range(0)), 1));
  // As the library reads it: as far as the last entry, into the memory of the read before.
  const auto rows = static_cast<std::size_t>(state.range(0)) + kRowsBeforeEntries;
  datalib::SheetText text;
  for (auto _ : state) {
    datalib::readSheet(file, rows, text);
    benchmark::DoNotOptimize(text.rowCount());
  }
  state.SetComplexityN(state.range(0));
}

void UpdateOverReadSplit(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
              static_cast<int>(state.range(2)));
  HoleDaten(scene.control);
  using Clock = std::chrono::steady_clock;
  Clock::duration update{}, readSplit{};
  const auto timed = [](Clock::duration& total, auto&& f) {
    const Clock::time_point start = Clock::now();
    f();
    total += Clock::now() - start;
  };
  bool updateFirst = false;
  const auto rows = static_cast<std::size_t>(state.range(0)) + kRowsBeforeEntries;
  datalib::SheetText text;
  for (auto _ : state) {
    scene.rewrite();
    const auto read = [&] {
      datalib::readSheet(scene.sheet, rows, text);
      benchmark::DoNotOptimize(text.rowCount());
    };
    const auto fetch = [&] { HoleDaten(scene.control); };
    if ((updateFirst = !updateFirst)) {
      timed(update, fetch);
      timed(readSplit, read);
    } else {
      timed(readSplit, read);
      timed(update, fetch);
    }
  }
  scene.healthy(state);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["update_us"] = std::chrono::duration<double, std::micro>(update).count() / iterations;
  state.counters["read_split_us"] = std::chrono::duration<double, std::micro>(readSplit).count() / iterations;
  state.counters["ratio"] = std::chrono::duration<double>(update) / std::chrono::duration<double>(readSplit);
}

void sizesAndMarks(benchmark::internal::Benchmark* b) {
  for (int marks : {0, 20, 1000})
    for (int n : {256, 2048, 32000}) b->Args({n, marks});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Update)->Apply(sizesAndMarks);
BENCHMARK(RepeatUpdate)->Apply(sizesAndMarks);
BENCHMARK(Ordering)->Apply(sizesAndMarks);
BENCHMARK(ReadSplit)->Arg(256)->Arg(2048)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateOverReadSplit)->Apply([](benchmark::internal::Benchmark* b) {
  for (int changed : {0, 1, 2})
    for (int marks : {0, 20, 1000})
      for (int n : {256, 2048, 32000}) b->Args({n, marks, changed});
  b->Unit(benchmark::kMicrosecond);
});

// Growth in N for the fixed number of marks the goals name.
BENCHMARK(Update)
    ->Name("UpdateGrowth")
    ->ArgsProduct({{256, 2048, 8192, 32000}, {20}})
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
}  // namespace qmv::bench

BENCHMARK_MAIN();
