#!/usr/bin/env bash
# qmv-report --plant against qmv-history query --plant: the text of the report (pdftotext) holds
# every (machine, fault) pair with its figures and running share recomputed from the CSV, each
# machine's total and the range's shifts, designations from the project's texts (the number for a
# machine the project lacks), pages that say "Page N of M"; the same report from the plant's
# PostgreSQL, against its own CSV; every wrong use one line and status 2.
#   plant_report.sh REPORT HISTORY SIMULATE PROJECT WORK_DIR [PG_STATE_DIR]
set -euo pipefail
report=$1 history=$2 simulate=$3 project=$4 work=$5 state=${6:-}
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for tool in python3 pdftotext pdfinfo; do
  command -v $tool >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
fail() { echo "plant_report: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/p1"
p=$work/p1
rm -rf "$p/drive_c/TovinPresets.ini" "$p/drive_d/history.sqlite"* "$p/log"
db=$p/drive_d/history.sqlite
# A second machine, M7, that the project does not know, its archive a day ahead of M1's.
"$simulate" --init "$work/p7" --machine M7 --date 2022-12-25 >/dev/null
"$history" ingest --project "$p" >/dev/null
"$history" ingest --project "$work/p7" --database "$db" >/dev/null
from=2022-12-22 to=2022-12-26

# checks PDF CSV DESIGNATIONS_CSV|- SHIFTS MODE TOP
checks() {
  python3 - "$@" <<'PY'
import csv, re, subprocess, sys
pdf, table, named, shifts, mode, top = sys.argv[1:7]
rejects, top = mode == "3", int(top)
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout
lines = [" ".join(l.split()) for l in text.splitlines()]
with open(table, newline="", encoding="utf-8-sig") as f:
    header, *rows = list(csv.reader(f, strict=True))
names = {}
if named != "-":
    with open(named, newline="", encoding="utf-8-sig") as f:
        for r in list(csv.reader(f))[1:]:
            names[int(r[0])] = r[1]
def clock(seconds):
    return f"{seconds // 3600:02d}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"
def count(text):
    v = float(text)
    return f"{v:.0f}" if v == round(v) else f"{v:.1f}"
loss = [float(r[2]) if rejects else int(r[3]) for r in rows]
total, running, machines = sum(loss), 0, {}
for k, r in enumerate(rows):
    running += loss[k]
    machine, fault = r[0], int(r[1])
    m = machines.setdefault(machine, [0, 0, 0])
    if rejects:
        m[0] += float(r[2]); m[1] += float(r[3]); shifts_of = r[4]
        figures = f"{count(r[2])} {count(r[3])}"
    else:
        m[0] += int(r[3]); m[1] += float(r[4]); shifts_of = r[5]
        figures = f"{clock(int(r[3]))} {count(r[4])}"
    share = f"{100 * running / total:.1f} %"
    if share.split()[0] != (r[6] if not rejects else r[5]):
        sys.exit(f"{table}: the CSV's share {r[-1]} is not the running share {share}")
    if k >= top:
        continue
    name = names.get(fault, str(fault)) if machine == "M1" else str(fault)
    line = f"{k + 1} {machine} {fault} {' '.join(name.split())} {figures} {shifts_of} {share}"
    if line not in lines:
        sys.exit(f"{pdf}: no line '{line}'")
ranks = [l for l in lines if re.match(r"^\d+ M\d+ \d+ ", l)]
if len(ranks) != min(top, len(rows)):
    sys.exit(f"{pdf}: {len(ranks)} pairs listed, not {min(top, len(rows))}")
for machine, (a, b, c) in machines.items():
    figures = f"{count(str(a))} {count(str(b))}" if rejects else f"{clock(a)} {count(str(b))}"
    share = 100 * (a if rejects else a) / total
    if not any(re.fullmatch(rf"{machine} \d+ {re.escape(figures)} {share:.1f} %", l) for l in lines):
        sys.exit(f"{pdf}: no total '{machine} ... {figures} {share:.1f} %'")
if not any(re.fullmatch(rf"(Shifts|Schichten) {shifts}", l) for l in lines):
    sys.exit(f"{pdf}: not the range's {shifts} shifts")
pages = int(re.search(r"Pages:\s+(\d+)", subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout)[1])
for n in range(1, pages + 1):
    if not any(re.search(rf"(Page {n} of {pages}|Seite {n} von {pages})$", l) for l in lines):
        sys.exit(f"{pdf}: page {n} does not say 'Page {n} of {pages}'")
print(f"{pdf}: {min(top, len(rows))} pairs of {len(rows)}, {len(machines)} machines, {pages} pages")
PY
}
range_shifts() {  # range_shifts MODE: the shifts of all machines whose table of the mode was read
  python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(
    'SELECT COUNT(*) FROM shifts WHERE date BETWEEN ? AND ? AND modes & ?', (sys.argv[2], sys.argv[3], 1 << (int(sys.argv[4]) - 1))).fetchone()[0])" \
    "$db" "$from" "$to" "$1"
}

for mode in 1 2 3; do
  "$history" query --plant --database "$db" --from $from --to $to --mode $mode --csv "$work/plant$mode.csv" >/dev/null
  "$history" query --project "$p" --machine M1 --from $from --to $to --mode $mode --language en \
    --csv "$work/m1-$mode.csv" >/dev/null
  "$report" --plant --project "$p" --database "$db" --from $from --to $to --mode $mode --top 10000 --language en \
    --pdf "$work/plant$mode.pdf" >"$work/out.txt"
  grep -q "written to $work/plant$mode.pdf" "$work/out.txt" || fail "no word of the report written"
  checks "$work/plant$mode.pdf" "$work/plant$mode.csv" "$work/m1-$mode.csv" "$(range_shifts $mode)" $mode 10000
done
[ "$(pdfinfo "$work/plant1.pdf" | awk '/^Pages:/ {print $2}')" -ge 3 ] || fail "the whole plant on fewer than 3 pages"
# The default: the project's history file, its language, the 50 largest pairs.
"$history" query --project "$p" --machine M1 --from $from --to $to --mode 1 --csv "$work/m1-de.csv" >/dev/null
"$report" --plant --project "$p" --from $from --to $to --pdf "$work/top.pdf" >/dev/null
checks "$work/top.pdf" "$work/plant1.csv" "$work/m1-de.csv" "$(range_shifts 1)" 1 50 >/dev/null
grep -q "Anlagenbericht" <<<"$(pdftotext "$work/top.pdf" -)" || fail "the sample's report is not in its German"
grep -q "Die 50 größten von $(($(wc -l <"$work/plant1.csv") - 1)) Paaren" <<<"$(pdftotext "$work/top.pdf" -)" ||
  fail "the top 50 are not said"
"$report" --plant --project "$p" --from $from --to $to --top 5 --language en --pdf "$work/top5.pdf" >/dev/null
checks "$work/top5.pdf" "$work/plant1.csv" "$work/m1-1.csv" "$(range_shifts 1)" 1 5 >/dev/null
# A range without a shift: status 1, one line.
status=0
"$report" --plant --project "$p" --from 2020-01-01 --to 2020-01-31 --pdf "$work/none.pdf" 2>"$work/err" || status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/err")" = 1 ] && [ ! -e "$work/none.pdf" ] || fail "an empty range: $status"

# Every wrong use: one line, status 2, no file.
while IFS= read -r args; do
  status=0
  # shellcheck disable=SC2086
  "$report" $args --pdf "$work/wrong.pdf" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "'$args' ended with $status"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "'$args' said more than one line: $(cat "$work/err")"
  [ ! -e "$work/wrong.pdf" ] || fail "'$args' wrote the file"
done <<EOF2
--plant --project $p
--plant --project $p --from $from
--plant --project $p --from $to --to $from
--plant --from $from --to $to
--plant --project $p --shift 1 --from $from --to $to
--plant --project $p --machine M1 --from $from --to $to
--plant --database $db --language en --from $from --to $to
--plant --project $p --mode 4 --from $from --to $to
--plant --project $p --top 0 --from $from --to $to
--project $p --mode 2 --shift 1
--project $p --top 5 --shift 1
--project $p --database $db --shift 1
--plant --project $p --database-password-file $work/out --from $from --to $to
--plant --database $db --database-password-file $work/out --from $from --to $to
--plant --database postgresql://qmv:secret@127.0.0.1/qmv --from $from --to $to
--plant --project $work --from $from --to $to
EOF2

# From the plant's PostgreSQL, without the project (the designations are the numbers). Its CSV, not
# the file's: pairs whose sums differ only in the last bits of a double may rank the other way.
if [ -n "$state" ] && [ -s "$state/url" ]; then
  server=$(cat "$state/url")
  pgdb=qmv_plant_report_$$
  psql -q "$server" -c "CREATE DATABASE $pgdb" >/dev/null
  trap 'psql -q "$server" -c "DROP DATABASE IF EXISTS $pgdb WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
  url=${server/\/postgres\?//$pgdb?}
  "$history" ingest --project "$p" --database "$url" >/dev/null
  "$history" ingest --project "$work/p7" --database "$url" >/dev/null
  for mode in 1 2 3; do
    "$history" query --plant --database "$url" --from $from --to $to --mode $mode --csv "$work/pg$mode.csv" >/dev/null
    "$report" --plant --database "$url" --from $from --to $to --mode $mode --top 10000 --pdf "$work/pg$mode.pdf" >/dev/null
    checks "$work/pg$mode.pdf" "$work/pg$mode.csv" - "$(range_shifts $mode)" $mode 10000
  done
else
  echo "plant_report: no PostgreSQL test server: the file only"
fi
echo "plant_report: ok"
