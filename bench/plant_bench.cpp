// A year of a plant's history in PostgreSQL (50 machines x 3 shifts x 365 days, 50 to 250 faults
// a shift), stored by eight writers at once as the panels would, then a month's plant Pareto (every
// machine's faults summed, the longest first) queried: the figures printed, the query's median
// against its goal of one second.
//   qmv_plant_bench URL   (bench/plant_bench.sh starts a server of its own and passes it)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "history/pg_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using qmv::history::PgStore;

constexpr int kMachines = 50, kDays = 365, kWriters = 8;

std::string dayOf(int day) {
  // 2025 from its first day; the months' lengths of a year that is no leap year.
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (day >= kLengths[month]) day -= kLengths[month++];
  char text[32];
  std::snprintf(text, sizeof text, "2025-%02d-%02d", month + 1, day + 1);
  return text;
}

qmv::history::ShiftRecord shiftOf(int machine, int day, int number, std::mt19937& random) {
  qmv::history::ShiftRecord r;
  r.key = {"M" + std::to_string(machine + 1), dayOf(day), number};
  r.source = "QMV_" + r.key.machine + "_" + r.key.date;
  r.runTime = 0.3;
  r.output = 3000;
  r.modes = 7;
  const int faults = std::uniform_int_distribution<int>(50, 250)(random);
  std::uniform_real_distribution<double> share(0.0, 0.002);
  for (int f = 1; f <= faults; ++f) {
    const int mode = f % 3 + 1;
    r.faults.push_back({mode, f, double(1 + f % 7),
                        mode == 3 ? std::optional<double>{} : std::optional<double>{share(random)},
                        mode == 3 ? std::optional<double>{double(f % 5)} : std::optional<double>{}});
  }
  return r;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qmv_plant_bench URL\n";
    return 2;
  }
  const std::string url = argv[1];
  PgStore schema(url);
  const Clock::time_point loading = Clock::now();
  std::vector<std::jthread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      PgStore store(url);
      std::mt19937 random(static_cast<unsigned>(w));
      for (int machine = w; machine < kMachines; machine += kWriters)
        for (int day = 0; day < kDays; ++day)
          for (int number = 1; number <= 3; ++number) store.storeShift(shiftOf(machine, day, number, random));
    });
  writers.clear();
  const double loadMs = msSince(loading);
  schema.connection().exec("ANALYZE");
  const long long rows = schema.connection().exec("SELECT COUNT(*) FROM faults").integer(0, 0);
  std::printf(
      "a year of the plant stored: %d shifts, %lld fault rows, in %.1f s by %d writers (%.0f shifts/s)\n",
      kMachines * kDays * 3, rows, loadMs / 1000, kWriters, kMachines * kDays * 3 / (loadMs / 1000));

  std::vector<double> times;
  std::size_t found = 0;
  for (int run = 0; run < 9; ++run) {
    const Clock::time_point start = Clock::now();
    found = schema.plant({1, "2025-06-01", "2025-06-30"}).size();
    times.push_back(msSince(start));
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf(
      "a month's plant Pareto (alarms, June): %zu machine-fault rows, median %.1f ms, slowest %.1f ms "
      "(goal: under 1000 ms)\n",
      found, median, times.back());
  return median < 1000 ? 0 : 1;
}
