#!/usr/bin/env bash
# qmv-history on the plant's PostgreSQL: the sample's archive ingested by two processes at once, twice,
# holds each shift once, and every query gives byte for byte what the project's SQLite file gives;
# a URL with a password is refused, a password file is taken only when others cannot read it.
#   history_pg.sh QMV_HISTORY PROJECT WORK_DIR PG_STATE_DIR
set -euo pipefail
history=$1 project=$2 work=$3 state=$4
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
[ -s "$state/url" ] || { echo "no PostgreSQL test server (PostgreSQL is not installed): skipped"; exit 77; }
fail() { echo "history_pg: $*" >&2; exit 1; }
server=$(cat "$state/url")
db=qmv_tools_$$
psql -q "$server" -c "CREATE DATABASE $db" >/dev/null
trap 'psql -q "$server" -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
url=${server/\/postgres\?//$db?}

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
p=$work/project
rm -rf "$p/drive_c/TovinPresets.ini" "$p/drive_d/history.sqlite"* "$p/log"
"$history" ingest --project "$p" >/dev/null

for round in first replace; do
  extra=()
  [ "$round" = first ] || extra=(--replace)
  "$history" ingest --project "$p" --database "$url" "${extra[@]}" >"$work/a.log" 2>&1 &
  a=$!
  "$history" ingest --project "$p" --database "$url" "${extra[@]}" >"$work/b.log" 2>&1 &
  b=$!
  wait $a || { cat "$work/a.log"; fail "an ingest of two at once failed"; }
  wait $b || { cat "$work/b.log"; fail "an ingest of two at once failed"; }
  [ "$(psql -tA "$url" -c 'SELECT COUNT(*) FROM shifts')" = 9 ] || fail "$round: not the 9 shifts once each"
done
[ "$(psql -tA "$url" -c 'SELECT version FROM schema_version')" = 3 ] || fail "the schema's version"

for mode in 1 2 3; do
  "$history" query --project "$p" --from 2022-12-24 --to 2022-12-26 --mode "$mode" --csv "$work/file$mode.csv" >/dev/null
  "$history" query --project "$p" --database "$url" --from 2022-12-24 --to 2022-12-26 --mode "$mode" \
    --csv "$work/pg$mode.csv" >/dev/null
  cmp -s "$work/file$mode.csv" "$work/pg$mode.csv" || fail "mode $mode: the database's table differs from the file's"
  "$history" query --plant --project "$p" --from 2022-12-24 --to 2022-12-26 --mode "$mode" >"$work/plant-file$mode.csv"
  "$history" query --plant --database "$url" --from 2022-12-24 --to 2022-12-26 --mode "$mode" >"$work/plant-pg$mode.csv"
  cmp -s "$work/plant-file$mode.csv" "$work/plant-pg$mode.csv" || fail "mode $mode: the plant's sums differ"
done
head -c 3 "$work/plant-pg1.csv" | od -An -tx1 | grep -q "ef bb bf" || fail "the plant's CSV has no byte-order mark"
head -n 1 "$work/plant-pg1.csv" | grep -q $'^\xEF\xBB\xBFMachine,Number,Duration,Duration \[s\],Count,Shifts,Cumulative %\r$' || fail "plant header"
tail -n 1 "$work/plant-pg1.csv" | grep -q ",100.0"$'\r'"\$" || fail "the running share does not end at 100 %"

# The password: never in the URL, from a file that only its owner may read.
tcp=postgresql://qmv@127.0.0.1:${server##*port=}/$db
status=0
"$history" query --plant --database "postgresql://qmv:hunter2@127.0.0.1/$db" --from 2022-12-24 --to 2022-12-26 \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "a URL with a password ended with $status"
[ "$(wc -l <"$work/err")" = 1 ] || fail "the refusal is not one line"
grep -q "database-password-file" "$work/err" || fail "the refusal does not say how to give the password"
if grep -q hunter2 "$work/err" "$work/out"; then fail "the password was shown"; fi
cp "$state/password" "$work/password"
chmod 644 "$work/password"
status=0
"$history" query --plant --database "$tcp" --database-password-file "$work/password" --from 2022-12-24 \
  --to 2022-12-26 >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] && grep -q "too open" "$work/err" || fail "a password file others may read was taken ($status)"
chmod 600 "$work/password"
PGPASSFILE=/dev/null "$history" query --plant --database "$tcp" --database-password-file "$work/password" \
  --from 2022-12-24 --to 2022-12-26 >"$work/tcp.csv" 2>"$work/err" || { cat "$work/err"; fail "the password file"; }
cmp -s "$work/tcp.csv" "$work/plant-pg1.csv" || fail "over TCP the plant's sums differ"
if PGPASSFILE=/dev/null "$history" query --plant --database "$tcp" --from 2022-12-24 --to 2022-12-26 \
  >/dev/null 2>"$work/err"; then fail "the server took no password"; fi
if grep -q "$(cat "$work/password")" "$work/err"; then fail "the password was shown"; fi
echo "history_pg: ok"
