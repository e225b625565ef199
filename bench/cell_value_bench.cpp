// cellValue alone over the cells of a split sheet, reported per cell.
//
//   SheetCells  the cells of the update benchmark's sheet: empties, entry numbers, counts and
//               six-decimal fractions as std::to_string writes them
//   Kind        one kind of cell repeated over a sheet: integers, decimals, dates, times, texts
//
// Argument: number of entries (rows).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/datalib/sheet_library.h"

namespace qmv::bench {
namespace {

using datalib::SheetText;

// The entry rows of the update benchmark's mode-1 sheet (the 40 header rows aside).
std::string entrySheet(int entries) {
  std::string s;
  for (int e = 0; e < entries; ++e) {
    const int count = 1 + (e * 7919) % 97;
    s += ',' + std::to_string(e + 1) + ',' + std::to_string(count * 0.0007) + ',' + std::to_string(count) +
         '\n';
  }
  return s;
}

std::string kindSheet(int entries, int kind) {
  std::string s;
  for (int e = 0; e < entries; ++e) {
    const int count = 1 + (e * 7919) % 97;
    switch (kind) {
      case 0:
        s += std::to_string(e * 37 % 100000);
        break;
      case 1:
        s += std::to_string(count * 0.0007);
        break;
      case 2:
        s += "2022-12-" + std::to_string(10 + e % 19);
        break;
      case 3:
        s += std::to_string(10 + e % 14) + ":30:" + std::to_string(10 + e % 50);
        break;
      default:
        s += "Not-Aus Station " + std::to_string(e % 9);
        break;
    }
    s += '\n';
  }
  return s;
}

void run(benchmark::State& state, const SheetText& sheet) {
  std::vector<std::string_view> cells;
  for (std::size_t r = 0; r < sheet.rowCount(); ++r)
    for (std::size_t c = 0; c < sheet.cellCount(r); ++c) cells.push_back(sheet.cell(r, c));
  for (auto _ : state)
    for (std::string_view cell : cells) {
      Value v = datalib::cellValue(cell);
      benchmark::DoNotOptimize(v);
    }
  // The inverted rate of cells: time per cell.
  state.counters["per_cell"] = benchmark::Counter(static_cast<double>(state.iterations() * cells.size()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SheetCells(benchmark::State& state) {
  const SheetText sheet(entrySheet(static_cast<int>(state.range(0))));
  run(state, sheet);
}

void Kind(benchmark::State& state) {
  static const char* const kNames[] = {"integers", "decimals", "dates", "times", "texts"};
  state.SetLabel(kNames[state.range(1)]);
  const SheetText sheet(kindSheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  run(state, sheet);
}

BENCHMARK(SheetCells)->Arg(32000);
BENCHMARK(Kind)->ArgsProduct({{32000}, {0, 1, 2, 3, 4}});

}  // namespace
}  // namespace qmv::bench

BENCHMARK_MAIN();
