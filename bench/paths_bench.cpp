// ResolvePath on long names, reported per byte of the name: a time per byte that stays flat as
// the name grows is a resolver linear in its input.
//
//   Missing   "Parameter\x\x\...": the project's folder, then components that do not exist
//   Climbing  "Parameter\..\Parameter\..\...": an existing folder entered and left again
//   Dots      "Parameter\.\.\...\Program.ini": components that stay where they are
//
// Argument: the name's length in bytes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fault.h"
#include "platform/hmi/paths.h"

namespace qmv::bench {
namespace {

namespace fs = std::filesystem;

// A small project of its own: Parameter/Program.ini.
const fs::path& project() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("qmv-paths-bench-" + std::to_string(::getpid()));
    fs::create_directories(d / "Parameter");
    std::ofstream(d / "Parameter" / "Program.ini") << "[Program]\n";
    return d;
  }();
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup;
  return dir;
}

std::string repeated(const std::string& head, const std::string& unit, const std::string& tail, long bytes) {
  std::string name = head;
  while (static_cast<long>(name.size() + unit.size() + tail.size()) <= bytes) name += unit;
  return name + tail;
}

void run(benchmark::State& state, const std::string& name) {
  const hmi::PathResolver paths(project());
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(paths.ResolvePath(name));
    } catch (const Fault&) {
      // longer than the host's longest path: refused, after the same work
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(name.size()));
  state.SetComplexityN(static_cast<long>(name.size()));
}

void Missing(benchmark::State& state) { run(state, repeated("Parameter", "\\x", "", state.range(0))); }
void Climbing(benchmark::State& state) {
  run(state, repeated("", "Parameter\\..\\", "Parameter", state.range(0)));
}
void Dots(benchmark::State& state) {
  run(state, repeated("Parameter", "\\.", "\\Program.ini", state.range(0)));
}

BENCHMARK(Missing)->RangeMultiplier(4)->Range(128, 8192)->Complexity();
BENCHMARK(Climbing)->RangeMultiplier(4)->Range(128, 8192)->Complexity();
BENCHMARK(Dots)->RangeMultiplier(4)->Range(128, 8192)->Complexity();

}  // namespace
}  // namespace qmv::bench

BENCHMARK_MAIN();
