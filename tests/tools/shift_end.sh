#!/usr/bin/env bash
# A simulated line runs past the end of its shift: the ended shift is archived under its day and
# number, the live shifts move on one place, and the next shift begins with nothing counted.
#   shift_end.sh QMV_SIMULATE WORK_DIR
set -euo pipefail
simulate=$1
work=$2
rm -rf "$work"
"$simulate" --project "$work" --init --date 2022-12-27 >/dev/null
data=$work/Data
before_2d=$(cat "$data/QMV_M1_2d.csv")
# The running shift starts 4.5 hours in: 210 minutes (cycles) are left of its eight hours.
"$simulate" --project "$work" --cycles 212 --interval 0.001 >"$work/run.log"
fail() { echo "shift_end: $*" >&2; exit 1; }
grep -q "shift ended, archived as QMV_M1_F(dM1_221227_01)" "$work/run.log" || fail "no shift end in the run"
archived="$data/QMV_M1_F(dM1_221227_01).csv"
[ -f "$archived" ] || fail "the ended shift was not archived"
cmp -s "$archived" "$data/QMV_M1_2d.csv" || fail "shift 2 is not the ended shift"
[ "$(cat "$data/QMV_M1_3d.csv")" = "$before_2d" ] || fail "shift 3 is not the former shift 2"
grep -q "^Shift date,2022-12-27" "$data/QMV_M1_1d.csv" || fail "the next shift has the wrong day"
grep -q "^Shift,2" "$data/QMV_M1_1d.csv" || fail "the next shift is not the late shift"
grep -q "^Shift time,14:00:00,22:00:00" "$data/QMV_M1_1d.csv" || fail "the next shift has the wrong times"
echo "shift_end: ok"
