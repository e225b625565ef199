// The history's year-long query: 3 shifts x 365 days x 250 alarms of one machine (and a second
// machine's year beside it, which the query must pass over), summed by the store, and the whole
// query as qmv-history runs it: the control's table of the sums, as CSV.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "data/archive.h"
#include "history/project_control.h"
#include "history/sqlite_store.h"
#include "lifecycle/table_export.h"

namespace fs = std::filesystem;

namespace {

struct Year {
  fs::path folder;
  fs::path project;
  std::unique_ptr<qmv::history::SqliteStore> store;

  Year() {
    folder = fs::temp_directory_path() / ("qmv_history_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    project = folder / "project";
    fs::copy(QMV_SAMPLE_DIR, project, fs::copy_options::recursive);
    fs::remove(project / "drive_c" / "TovinPresets.ini");
    store = std::make_unique<qmv::history::SqliteStore>(qmv::history::projectHistoryFile(project));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> count(1, 30);
    for (const char* machine : {"M1", "M2"})
      for (int day = 0; day < 365; ++day)
        for (int shift = 1; shift <= 3; ++shift) {
          qmv::history::ShiftRecord r;
          // The days only have to be distinct and within the year: twelve months of 31 days.
          char date[16];
          std::snprintf(date, sizeof date, "2023-%02d-%02d", 1 + day / 31, 1 + day % 31);
          r.key = {machine, date, shift};
          r.source = "bench";
          r.runTime = 1.0 / 3;
          r.output = 10000;
          r.modes = 7;
          for (int fault = 1; fault <= 250; ++fault)
            r.faults.push_back({1, fault, static_cast<double>(count(random)), count(random) / 1440.0, {}});
          store->storeShift(r);
        }
    // As an ingest leaves it: the log moved into the file.
    store->checkpoint();
  }
  ~Year() {
    store.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

Year& year() {
  static Year y;
  return y;
}

const qmv::history::RangeQuery kYear{"M1", 1, "2023-01-01", "2023-12-31"};

void BM_StoreSumsAYear(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    const qmv::history::RangeSums sums = y.store->query(kYear);
    if (sums.shifts != 1095 || sums.faults.size() != 250) state.SkipWithError("not a year of 250 faults");
    benchmark::DoNotOptimize(sums);
  }
}
BENCHMARK(BM_StoreSumsAYear)->Unit(benchmark::kMillisecond);

// What `qmv-history query --csv` does after parsing its options: the history opened, the machine's
// control started on the project, the year summed and laid out as the control orders it, as CSV.
void BM_QueryAYearAsCsv(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    qmv::history::SqliteStore store(qmv::history::projectHistoryFile(y.project));
    qmv::history::ProjectControl control(y.project, "M1");
    const qmv::TableRows rows = control.rangeRows(store.query(kYear), 1);
    const std::string csv = qmv::tableCsv(rows, control.runtime().texts().language());
    if (rows.entries.size() != 250) state.SkipWithError("not 250 entries");
    benchmark::DoNotOptimize(csv);
  }
}
BENCHMARK(BM_QueryAYearAsCsv)->Unit(benchmark::kMillisecond);

// The panel's steps while it stores an ended shift, each between its other events on the GUI
// thread: the reader's control started once, then one table of an archived shift per step.
void BM_PanelStartsItsReader(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    qmv::history::ProjectControl control(y.project, "M1");
    benchmark::DoNotOptimize(control.machine());
  }
}
BENCHMARK(BM_PanelStartsItsReader)->Unit(benchmark::kMillisecond);

void BM_PanelReadsOneTable(benchmark::State& state) {
  Year& y = year();
  qmv::history::ProjectControl control(y.project, "M1");
  const std::vector<qmv::ArchivedShift> archived = control.archived();
  std::size_t k = 0;
  int mode = 1;
  for (auto _ : state) {
    qmv::history::ShiftRecord record;
    std::string problem;
    // Another shift and mode each time, as the steps go: no sheet is read from the cache alone.
    control.readMode(archived[k++ % archived.size()], mode, record, problem);
    mode = mode % 3 + 1;
    if (record.modes == 0) state.SkipWithError("no table read");
  }
}
BENCHMARK(BM_PanelReadsOneTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
