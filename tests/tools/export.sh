#!/usr/bin/env bash
# qmv-export against the panel: the first 19 rows of the export are the panel's rows as --dump shows
# them, in both languages, for the running shift and an archived one; the panel's own export (--do
# and the export key) writes the same file; a designation with a comma, a quote and an umlaut comes
# back whole through Python's csv module; the file starts with a byte-order mark and ends its
# duration lines with the duration in days; the operator's presets are never written.
#   export.sh EXPORT PANEL PROJECT WORKDIR
set -euo pipefail
export_=$1 panel=$2 project=$3 work=$4
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
fail() { echo "export: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
p=$work/project
rm -f "$p/drive_c/TovinPresets.ini"
# A designation of the running shift's first alarm that needs quoting, with an umlaut.
tricky='Tür "B", links: Überlast'
sed -i "s/^Alarms\.M1\.36=.*/Alarms.M1.36=$tricky/" "$p/texts/de.txt"

# The panel's rows 1..19 as the dump has them, against the export's first 19 lines.
compare() {  # compare DUMP CSV
  python3 - "$1" "$2" <<'EOF'
import csv, json, sys
dump, table = sys.argv[1], sys.argv[2]
shown = {}
for e in json.load(open(dump, encoding="utf-8"))["elements"]:
    if e["name"] in ("Nummer", "Bezeichnung", "Zahl", "Zeit", "MTBF", "MPBF") and 1 <= e["index"] <= 19:
        shown[(e["name"], e["index"])] = e["properties"]
with open(table, "rb") as f:
    if not f.read(3) == b"\xef\xbb\xbf":
        sys.exit(f"{table}: no byte-order mark")
with open(table, newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f, strict=True))
header, rows = rows[0], rows[1:]
if len(header) != 9 or header[0] not in ("Nummer", "Number") or header[8] not in ("Zeit [d]", "Duration [d]"):
    sys.exit(f"{table}: header {header}")
columns = {"Nummer": 0, "Bezeichnung": 1, "Zeit": 2, "Zahl": 4, "MTBF": 5, "MPBF": 6}
visible = [i for i in range(1, 20) if shown[("Nummer", i)]["Visible"]]
if len(visible) != min(19, len(rows)) or visible != list(range(1, len(visible) + 1)):
    sys.exit(f"{table}: {len(rows)} entries, the panel shows rows {visible}")
for i in visible:
    for name, column in columns.items():
        if shown[(name, i)]["Caption"] != rows[i - 1][column]:
            sys.exit(f"{table}: row {i} {name}: panel {shown[(name, i)]['Caption']!r}, export {rows[i - 1][column]!r}")
# The days are the seconds' duration, whole days included, to a fraction of a second.
for row in rows:
    if abs(float(row[8]) * 86400 - int(row[3])) > 1e-3:
        sys.exit(f"{table}: {row[0]}: {row[8]} days for {row[3]} s")
print(f"{table}: {len(rows)} entries, rows 1..{len(visible)} as the panel shows them")
EOF
}

# The running shift and an archived one, in both languages.
for language in de en; do
  "$export_" --project "$p" --language "$language" --csv "$work/live_$language.csv" >/dev/null
  "$panel" --project "$p" --do "language $language" --dump "$work/live_$language.json" >/dev/null 2>&1
  compare "$work/live_$language.json" "$work/live_$language.csv"
  "$export_" --project "$p" --archive 24122202 --language "$language" --csv "$work/archive_$language.csv" >/dev/null
  "$panel" --project "$p" --do "language $language" --do "click SchichtTaste 8" --do "archive 24122202" \
    --dump "$work/archive_$language.json" >/dev/null 2>&1
  compare "$work/archive_$language.json" "$work/archive_$language.csv"
done
cmp -s "$work/live_de.csv" "$work/archive_de.csv" && fail "the archived shift exported the running one"
[ "$(tail -c 2 "$work/live_de.csv" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the lines do not end in CR LF"

# The tricky designation round-trips, and the panel shows the same text.
python3 - "$work/live_de.csv" "$tricky" <<'EOF'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8-sig"), strict=True))
got = [r[1] for r in rows if r[0] == "36"]
if got != [sys.argv[2]]:
    sys.exit(f"designation of 36: {got!r}, not {sys.argv[2]!r}")
EOF
grep -qF "\"Caption\": \"Tür \\\"B\\\", links: Überlast\"" "$work/live_de.json" || fail "the panel does not show the designation"

# The panel's own export is the same file, by --do and by the export key.
"$panel" --project "$p" --do "export $work/panel copy.csv" --dump "$work/unused.json" >"$work/out.txt" 2>&1
cmp "$work/panel copy.csv" "$work/live_de.csv" || fail "--do export differs from qmv-export"
grep -qx "export $work/panel copy.csv" "$work/out.txt" || fail "--do export printed no file name"
"$panel" --project "$p" --export-key 2 --export-folder "$work/exports" --do "click AuswahlTaste 2" \
  --do "click Fusszeile 2" --dump "$work/unused.json" >"$work/key.txt" 2>&1
written=$(sed -n 's/^export //p' "$work/key.txt")
case $written in "$work"/exports/QMV_M1_1d_warnings_*.csv) ;; *) fail "the export key wrote '$written'" ;; esac
grep -q 'footer-key 1102' "$work/key.txt" && fail "the export key handed its code on"
"$export_" --project "$p" --mode 2 --csv "$work/warnings.csv" >/dev/null
cmp "$written" "$work/warnings.csv" || fail "the export key's file differs from qmv-export's"

# The panel saved mode 2 above; an export of another mode and shift leaves the file as it is.
presets=$p/drive_c/TovinPresets.ini
[ -s "$presets" ] || fail "the panel saved no presets"
before=$(stat -c '%Y %s' "$presets"; md5sum <"$presets")
sleep 1
"$export_" --project "$p" --mode 1 --shift 3 --csv "$work/other.csv" >/dev/null
[ "$(stat -c '%Y %s' "$presets"; md5sum <"$presets")" = "$before" ] || fail "the export changed the presets"
head -1 "$work/other.csv" | grep -q $'^\xEF\xBB\xBFNummer,Bezeichnung,Zeit' || fail "--mode 1 exported no alarms"
cmp -s "$work/other.csv" "$work/live_de.csv" && fail "--shift 3 exported the running shift"

# What the command line refuses, and a shift without data: each one line, the clear one.
refused() {  # refused STATUS MESSAGE ARGS...
  local want=$1 message=$2 status=0
  shift 2
  "$export_" "$@" >"$work/r.out" 2>"$work/r.err" || status=$?
  [ "$status" = "$want" ] || fail "$* ended with $status, not $want"
  grep -qF -- "$message" "$work/r.err" || fail "$*: no '$message' in $(cat "$work/r.err")"
  [ "$(wc -l <"$work/r.err")" = 1 ] || fail "$*: not one line: $(cat "$work/r.err")"
}
refused 2 "qmv-export: unknown option --colour (qmv-export --help lists the options)" --project "$p" --colour red
refused 2 "--archive takes DDMMYYSS" --project "$p" --archive 99999999 --csv "$work/x.csv"
refused 1 "no data of the alarms of QMV_M1_F(dM1_270101_02)" --project "$p" --mode 1 --archive 01012702 --csv "$work/x.csv"
refused 2 "choose one shift" --project "$p" --shift 2 --archive 24122201 --csv "$work/x.csv"
refused 2 "takes 1 to 3" --project "$p" --mode 4 --csv "$work/x.csv"
refused 2 "no texts in fr" --project "$p" --language fr --csv "$work/x.csv"
refused 2 "does not exist" --project "$work/none" --csv "$work/x.csv"
refused 1 "no data of the rejects of QMV_M1_F(dM1_200101_01)" --project "$p" --mode 3 --archive 01012001 --csv "$work/x.csv"
[ ! -e "$work/x.csv" ] || fail "a refused export wrote its file"
echo "export: ok"
