#!/usr/bin/env bash
# An ingest killed (SIGKILL) half-way through a long archive leaves a database that opens and holds
# whole shifts only; the next ingest goes on and stores the rest.
#   history_kill.sh QMV_HISTORY PROJECT WORK_DIR
set -euo pipefail
history=$1 project=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
check="python3 $(dirname "$0")/history_check.py"
fail() { echo "history_kill: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
p=$work/project
rm -rf "$p/drive_c/TovinPresets.ini" "$p/drive_d/history.sqlite"* "$p/log"
# 300 days of the sample's three days of shifts (links: the sheets are only read), in the age the
# archive keeps.
python3 - "$p/Data" <<'PY'
import datetime, glob, os, re, sys
data = sys.argv[1]
sheets = sorted(glob.glob(os.path.join(data, "QMV_M1_F(dM1_*).csv")))
day = datetime.date(2022, 12, 23)
for k in range(300):
    for sheet in sheets[:3]:
        shift = re.search(r"_(\d\d)\)\.csv$", sheet).group(1)
        name = f"QMV_M1_F(dM1_{day:%y%m%d}_{shift}).csv"
        if not os.path.exists(os.path.join(data, name)):
            os.link(sheet, os.path.join(data, name))
    day -= datetime.timedelta(days=1)
PY
total=$(ls "$p/Data" | grep -c '^QMV_M1_F(dM1_')

"$history" ingest --project "$p" >"$work/killed.log" 2>&1 &
pid=$!
# Killed once some shifts are in, long before the last.
for _ in $(seq 1 400); do
  n=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM shifts').fetchone()[0])" \
      "$p/drive_d/history.sqlite" 2>/dev/null || echo 0)
  [ "$n" -ge 20 ] && break
  sleep 0.02
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
stored=$($check whole "$p")
echo "history_kill: killed with $stored of $total shifts stored, each whole"
[ "$stored" -lt "$total" ] || fail "the ingest ended before the kill: nothing was cut off"
"$history" ingest --project "$p" >"$work/again.log" 2>&1 || { cat "$work/again.log"; fail "the ingest after the kill failed"; }
grep -q "$total archived shifts, $((total - stored)) stored, $stored held already" "$work/again.log" || {
  cat "$work/again.log"; fail "the ingest after the kill did not go on where it stopped"; }
[ "$($check whole "$p")" = "$total" ] || fail "not every shift is held whole after the second ingest"
echo "history_kill: ok"
