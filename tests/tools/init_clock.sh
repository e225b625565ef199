#!/usr/bin/env bash
# qmv-simulate --init makes the plant in the shift running at the time of day it is made: the
# running sheet's shift, date, times and run time, the six shifts before it and the archive agree
# with the clock. A bad --date or --time is one line and status 2.
#   init_clock.sh QMV_SIMULATE WORK_DIR
set -euo pipefail
simulate=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "init_clock: $*" >&2; exit 1; }
# field SHEET NAME: the values after NAME in the sheet's line NAME, comma-separated.
field() { tr -d '\r' <"$1" | sed -n "s/^$2,//p"; }

# at DATE TIME | shift date start-end minutes-run shift-2-date shift-2 newest-archived
cases=(
  "2022-12-27 10:30|1 2022-12-27 06:00:00,14:00:00 270 2022-12-26 3 221226_03"
  "2022-12-27 06:00|1 2022-12-27 06:00:00,14:00:00 0 2022-12-26 3 221226_03"
  "2022-12-27 13:59|1 2022-12-27 06:00:00,14:00:00 479 2022-12-26 3 221226_03"
  "2022-12-27 14:00|2 2022-12-27 14:00:00,22:00:00 0 2022-12-27 1 221227_01"
  "2022-12-27 22:15|3 2022-12-27 22:00:00,06:00:00 15 2022-12-27 2 221227_02"
  "2023-01-01 03:10|3 2022-12-31 22:00:00,06:00:00 310 2022-12-31 2 221231_02"
)
for c in "${cases[@]}"; do
  read -r date time <<<"${c%%|*}"
  read -r shift day times minutes before beforeShift archived <<<"${c#*|}"
  p=$work/plant
  rm -rf "$p"
  "$simulate" --init "$p" --date "$date" --time "$time" --make-pictures /bin/true >/dev/null ||
    fail "--init at $date $time ended with $?"
  running=$p/Data/QMV_M1_1d.csv
  got="$(field "$running" Shift) $(field "$running" 'Shift date') $(field "$running" 'Shift time')"
  [ "$got" = "$shift $day $times" ] || fail "at $date $time the running shift is '$got', not '$shift $day $times'"
  python3 -c "import sys; sys.exit(abs(float(sys.argv[1]) * 1440 - int(sys.argv[2])) > 1e-6)" \
    "$(field "$running" 'Run time \[d\]')" "$minutes" ||
    fail "at $date $time the running shift ran $(field "$running" 'Run time \[d\]') days, not $minutes minutes"
  got="$(field "$p/Data/QMV_M1_2d.csv" 'Shift date') $(field "$p/Data/QMV_M1_2d.csv" Shift)"
  [ "$got" = "$before $beforeShift" ] || fail "at $date $time shift 2 is '$got', not '$before $beforeShift'"
  newest=$(cd "$p/Data" && ls 'QMV_M1_F(dM1_'* | sort | tail -1)
  [ "$newest" = "QMV_M1_F(dM1_${archived}).csv" ] || fail "at $date $time the newest archived shift is $newest"
  [ "$(ls "$p/Data" | wc -l)" = 16 ] || fail "at $date $time not 7 live and 9 archived shifts"
done

# Without --date and --time: the machine's clock (unless the shift changed meanwhile).
p=$work/now
before=$(date '+%Y-%m-%d %H:%M')
"$simulate" --init "$p" --make-pictures /bin/true >/dev/null
after=$(date '+%Y-%m-%d %H:%M')
"$simulate" --init "$work/then" --date "${before% *}" --time "${before#* }" --make-pictures /bin/true >/dev/null
expected="$(field "$work/then/Data/QMV_M1_1d.csv" Shift) $(field "$work/then/Data/QMV_M1_1d.csv" 'Shift date')"
got="$(field "$p/Data/QMV_M1_1d.csv" Shift) $(field "$p/Data/QMV_M1_1d.csv" 'Shift date')"
[ "$before" != "$after" ] || [ "$got" = "$expected" ] || fail "at $before the running shift is '$got', not '$expected'"

for bad in "--time 24:00" "--time 7:05" "--time 07:05x" "--date 2022-02-31" "--date 2022-12-27x"; do
  status=0
  # shellcheck disable=SC2086
  "$simulate" --init "$work/bad" $bad >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "$bad ended with $status, not 2"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q -- "${bad%% *}.*(qmv-simulate --help lists the options)" "$work/err" ||
    fail "$bad: not one line naming it and --help: $(cat "$work/err")"
  [ ! -e "$work/bad" ] || fail "$bad made the plant"
done
echo "init_clock: ok"
