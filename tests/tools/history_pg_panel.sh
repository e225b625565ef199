#!/usr/bin/env bash
# The panel with the plant's database, which goes down: a shift that ends while the server is
# stopped is kept in the project's history at once (the panel is not held up), the log says once
# that the database cannot be reached, and when the server is started again the shift arrives there
# and the log says so once.
#   history_pg_panel.sh QMV_SIMULATE QMV_PANEL WORK_DIR
set -euo pipefail
simulate=$1 panel=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
server="bash $(dirname "$0")/../support/pg_server.sh"
fail() { echo "history_pg_panel: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
state=$work/pg
# A server of this test's own: it is stopped half-way, which the other tests' server must not be.
$server start "$state" >/dev/null
[ -s "$state/url" ] || { echo "PostgreSQL is not installed: skipped"; exit 77; }
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; $server stop "$state"' EXIT
url=$(cat "$state/url")
p=$work/project
"$simulate" --project "$p" --init --date 2022-12-27 >/dev/null
db=$p/drive_d/history.sqlite
local_shifts() {
  python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM shifts').fetchone()[0])" \
    "$db" 2>/dev/null || echo 0
}
central_shifts() { psql -tA "$url" -c 'SELECT COUNT(*) FROM shifts' 2>/dev/null || echo 0; }

QT_QPA_PLATFORM=offscreen "$panel" --project "$p" --database "$url" >"$work/panel.out" 2>"$work/panel.err" &
pid=$!
sleep 1
$server halt "$state"
"$simulate" --project "$p" --cycles 212 --interval 0.001 >"$work/run.log"
grep -q "archived as QMV_M1_F(dM1_221227_01)" "$work/run.log" || fail "no shift end in the run"
for _ in $(seq 1 150); do
  [ "$(local_shifts)" -ge 1 ] && break
  sleep 0.1
done
[ "$(local_shifts)" = 1 ] || fail "the ended shift is not in the project's history: $(cat "$work/panel.err")"
for _ in $(seq 1 100); do
  grep -q "cannot be reached" "$work/panel.err" && break
  sleep 0.1
done
sleep 4  # a few attempts more, each with a longer pause
kill -0 "$pid" || fail "the panel ended"
[ "$(grep -c "cannot be reached" "$work/panel.err")" = 1 ] || fail "not one line for the database down: $(cat "$work/panel.err")"
$server resume "$state"
for _ in $(seq 1 400); do
  [ "$(central_shifts)" = 1 ] && break
  sleep 0.1
done
[ "$(central_shifts)" = 1 ] || fail "the shift did not arrive: $(cat "$work/panel.err")"
[ "$(psql -tA "$url" -c "SELECT machine || ' ' || date || ' ' || shift FROM shifts")" = "M1 2022-12-27 1" ] ||
  fail "another shift arrived"
for _ in $(seq 1 50); do
  grep -q "reachable again" "$work/panel.err" && break
  sleep 0.1
done
[ "$(grep -c "reachable again" "$work/panel.err")" = 1 ] || fail "not one line for the database back: $(cat "$work/panel.err")"
kill -TERM "$pid"
wait "$pid" || fail "the panel ended with $?: $(cat "$work/panel.err")"
pid=""
python3 -c "import sqlite3,sys; sys.exit(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM outbox').fetchone()[0])" \
  "$db" || fail "the outbox still holds the sent shift"
echo "history_pg_panel: ok"
