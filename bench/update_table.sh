#!/usr/bin/env bash
# The update's figures as tables: UpdateOverReadSplit's ratio by entries (rows) and marks (columns),
# one table per number of entries each rewrite changes (every one, one, two), then RepeatUpdate over
# ReadSplit. Medians of REPS runs on one pinned core. With two build folders the runs alternate
# between them, ROUNDS times, and each cell shows every round's figure: this machine's speed drifts
# by up to 2x between runs, so only builds measured in turn compare.
#   bench/update_table.sh [BUILD_DIR [OTHER_BUILD_DIR]]   (default build/release)
#   environment: CORE (3), REPS (5), ROUNDS (2 with two builds, else 1), MIN_TIME (0.1)
set -euo pipefail

builds=("${1:-build/release}")
[[ $# -ge 2 ]] && builds+=("$2")
core=${CORE:-3} reps=${REPS:-5} minTime=${MIN_TIME:-0.1}
rounds=${ROUNDS:-$((${#builds[@]} == 2 ? 2 : 1))}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for build in "${builds[@]}"; do
  [[ -x $build/bench/qmv_update_bench ]] || { echo "update_table: no $build/bench/qmv_update_bench (cmake --preset release)" >&2; exit 2; }
done
for ((round = 1; round <= rounds; ++round)); do
  for b in "${!builds[@]}"; do
    taskset -c "$core" "${builds[$b]}/bench/qmv_update_bench" \
      --benchmark_filter='UpdateOverReadSplit|RepeatUpdate|ReadSplit' --benchmark_repetitions="$reps" \
      --benchmark_report_aggregates_only=true --benchmark_min_time="$minTime" --benchmark_format=json \
      >"$out/$b.$round.json" 2>/dev/null
  done
done

python3 - "$out" "${#builds[@]}" "$rounds" "${builds[@]}" <<'EOF'
import json, sys
folder, builds, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
names = sys.argv[4:]

def medians(path):
    found = {}
    for b in json.load(open(path))["benchmarks"]:
        # One repetition has no aggregates: its one run stands for the median.
        if b.get("aggregate_name") == "median" or b.get("run_type") == "iteration":
            found.setdefault(b["run_name"], b)
            if b.get("aggregate_name") == "median":
                found[b["run_name"]] = b
    return found

runs = [[medians(f"{folder}/{b}.{r}.json") for r in range(1, rounds + 1)] for b in range(builds)]
sizes, marks = (256, 2048, 32000), (0, 20, 1000)

def cell(figure):
    per_build = ["/".join(f"{figure(run):.2f}" for run in runs[b]) for b in range(builds)]
    return " -> ".join(per_build)

print("builds: " + " -> ".join(names) + (f", {rounds} rounds each, alternating" if builds > 1 else ""))
for changed, title in ((0, "every entry changed"), (1, "one entry changed"), (2, "two entries changed")):
    print(f"\nUpdateOverReadSplit, {title} (goal <= 1.5)")
    print("| N | " + " | ".join(f"{m} marks" for m in marks) + " |")
    print("|---|" + "---|" * len(marks))
    for n in sizes:
        print(f"| {n} | " + " | ".join(cell(lambda run: run[f"UpdateOverReadSplit/{n}/{m}/{changed}"]["ratio"])
                                       for m in marks) + " |")

print("\nRepeatUpdate over ReadSplit (goal <= 0.3)")
print("| N | " + " | ".join(f"{m} marks" for m in marks) + " |")
print("|---|" + "---|" * len(marks))
for n in sizes:
    print(f"| {n} | " + " | ".join(cell(lambda run: run[f"RepeatUpdate/{n}/{m}"]["cpu_time"] /
                                        run[f"ReadSplit/{n}"]["cpu_time"]) for m in marks) + " |")
EOF
