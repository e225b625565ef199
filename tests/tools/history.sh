#!/usr/bin/env bash
# qmv-history round trip: the sample's archive ingested twice holds each shift once, and a range's
# query gives the sums that the sheets give, recomputed from the CSVs (tests/tools/history_check.py).
#   history.sh QMV_HISTORY PROJECT WORK_DIR
set -euo pipefail
history=$1 project=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
check="python3 $(dirname "$0")/history_check.py"
fail() { echo "history: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
p=$work/project
rm -rf "$p/drive_c/TovinPresets.ini" "$p/drive_d/history.sqlite"* "$p/log"

"$history" ingest --project "$p" >"$work/first.log" 2>&1 || { cat "$work/first.log"; fail "the first ingest failed"; }
grep -q "9 archived shifts, 9 stored, 0 held already" "$work/first.log" || { cat "$work/first.log"; fail "first ingest"; }
"$history" ingest --project "$p" >"$work/second.log" 2>&1 || fail "the second ingest failed"
grep -q "9 archived shifts, 0 stored, 9 held already" "$work/second.log" || { cat "$work/second.log"; fail "second ingest"; }
"$history" ingest --project "$p" --replace >"$work/third.log" 2>&1 || fail "the ingest again failed"
grep -q "9 stored" "$work/third.log" || fail "--replace stored nothing"
[ "$($check whole "$p")" = 9 ] || fail "the history does not hold the 9 shifts once each"

for mode in 1 2 3; do
  "$history" query --project "$p" --from 2022-12-24 --to 2022-12-25 --mode "$mode" --csv "$work/m$mode.csv" >/dev/null
  $check sums "$p" 2022-12-24 2022-12-25 "$mode" "$work/m$mode.csv"
done
# Standard output gives the same file; the text table names the range.
"$history" query --project "$p" --from 2022-12-24 --to 2022-12-25 --mode 1 --csv >"$work/out.csv"
cmp -s "$work/out.csv" "$work/m1.csv" || fail "--csv without a file differs from the file"
"$history" query --project "$p" --from 2022-12-24 --to 2022-12-25 --machine M1 --mode 1 >"$work/table.txt"
grep -q "^M1, alarms, 2022-12-24 to 2022-12-25: 6 shifts" "$work/table.txt" || { cat "$work/table.txt"; fail "text table"; }
# A single day, and a range that holds nothing.
"$history" query --project "$p" --from 2022-12-26 --to 2022-12-26 --mode 3 --csv "$work/day.csv" >/dev/null
$check sums "$p" 2022-12-26 2022-12-26 3 "$work/day.csv"
if "$history" query --project "$p" --from 2023-01-01 --to 2023-01-31 >/dev/null 2>&1; then fail "an empty range succeeded"; fi
if "$history" query --project "$p" --from 2022-12-26 --to 2022-12-24 >/dev/null 2>&1; then fail "a reversed range ran"; fi
if "$history" query --project "$p" --from 2022-12-24 --to 2022-12-26 --machine M9 >/dev/null 2>&1; then
  fail "an unknown machine ran"
fi
[ ! -e "$p/drive_c/TovinPresets.ini" ] || fail "the presets were written"
echo "history: ok"
