#!/usr/bin/env bash
# The panel stores each shift that ends while it runs: a simulated line runs past the end of its
# shift beside a running panel, and the history then holds that shift whole, and none of the shifts
# archived before the panel started (those are qmv-history ingest's).
#   history_panel.sh QMV_SIMULATE QMV_PANEL WORK_DIR
set -euo pipefail
simulate=$1 panel=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
check="python3 $(dirname "$0")/history_check.py"
fail() { echo "history_panel: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
p=$work/project
"$simulate" --project "$p" --init --date 2022-12-27 >/dev/null
db=$p/drive_d/history.sqlite
shifts() {
  python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM shifts').fetchone()[0])" \
    "$db" 2>/dev/null || echo 0
}

QT_QPA_PLATFORM=offscreen "$panel" --project "$p" >"$work/panel.out" 2>"$work/panel.err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
sleep 1
[ ! -e "$db" ] || fail "the panel opened the history before a shift ended"
# The running shift starts 4.5 hours in: 210 minutes (cycles) are left of its eight hours.
"$simulate" --project "$p" --cycles 212 --interval 0.001 >"$work/run.log"
grep -q "archived as QMV_M1_F(dM1_221227_01)" "$work/run.log" || fail "no shift end in the run"
for _ in $(seq 1 150); do
  [ "$(shifts)" -ge 1 ] && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid" || fail "the panel ended with $?: $(cat "$work/panel.err")"
trap - EXIT
[ "$($check whole "$p")" = 1 ] || fail "the history does not hold the ended shift alone: $(cat "$work/panel.err")"
python3 - "$db" <<'PY' || fail "the stored shift is not 2022-12-27 shift 1"
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT machine, date, shift FROM shifts").fetchall()
sys.exit(0 if rows == [("M1", "2022-12-27", 1)] else f"{rows}")
PY
if grep -q "history" "$work/panel.err"; then fail "the panel said: $(cat "$work/panel.err")"; fi

# A line that rewrites its sheet every 10 ms (a shift ends every 5 s) never leaves the folder quiet:
# its ended shifts are stored all the same while it runs.
QT_QPA_PLATFORM=offscreen "$panel" --project "$p" >"$work/panel2.out" 2>"$work/panel2.err" &
pid=$!
"$simulate" --project "$p" --cycles 2500 --interval 0.01 >"$work/run2.log" &
line=$!
trap 'kill "$pid" "$line" 2>/dev/null || true' EXIT
while kill -0 "$line" 2>/dev/null && [ "$(shifts)" -lt 2 ]; do sleep 0.2; done
[ "$(shifts)" -ge 2 ] || fail "no shift stored while the line kept its sheet busy"
kill "$line" 2>/dev/null || true
kill -TERM "$pid"
wait "$pid" || fail "the panel ended with $?: $(cat "$work/panel2.err")"
trap - EXIT
echo "history_panel: ok"
