#!/usr/bin/env bash
# The workbook against the CSV of the same export: a sheet per mode (--mode all) named in the
# language, its cells typed (numbers as numbers, durations as durations shown [h]:mm:ss, texts as
# texts, a formula-like designation as the text it is), the header row frozen, the columns as wide as
# their widest text; the panel's --do "export FILE.xlsx" writes the same sheet. With `office`, also
# as LibreOffice opens them (status 77 when it is not installed): its CSV import reads the header and
# the umlauts whole past the byte-order mark, and the duration in days as a number, and the workbook
# it saves again keeps every type and format.
#   workbook.sh EXPORT PANEL PROJECT WORKDIR [office]
set -euo pipefail
export_=$1 panel=$2 project=$3 work=$4 office=${5:-}
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
fail() { echo "workbook: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
p=$work/project
rm -f "$p/drive_c/TovinPresets.ini"
# The running shift's first alarm: a designation a spreadsheet would run, with an umlaut.
tricky='=SUMME(1;2) Prüfstation, "B"'
sed -i "s/^Alarms\.M1\.36=.*/Alarms.M1.36=$tricky/" "$p/texts/de.txt"

for language in de en; do
  "$export_" --project "$p" --language "$language" --mode all --xlsx "$work/all_$language.xlsx" >"$work/out.txt"
  grep -q "entries of the alarms, .* entries of the warnings, .* entries of the rejects of QMV_M1_1d written to" \
    "$work/out.txt" || fail "--mode all: $(cat "$work/out.txt")"
  for mode in 1 2 3; do
    "$export_" --project "$p" --language "$language" --mode "$mode" --csv "$work/${language}_$mode.csv" >/dev/null
  done
done
"$export_" --project "$p" --mode 1 --csv "$work/both.csv" --xlsx "$work/both.xlsx" >/dev/null
cmp "$work/both.csv" "$work/de_1.csv" || fail "--csv beside --xlsx wrote another CSV"
"$panel" --project "$p" --do "export $work/panel.XLSX" --dump "$work/unused.json" >"$work/panel.txt" 2>&1
grep -qx "export $work/panel.XLSX" "$work/panel.txt" || fail "--do export FILE.XLSX: $(cat "$work/panel.txt")"

# check.py WORKBOOK SHEETS CSV...: the workbook's sheets against the CSVs, one each. With
# NO_VIEW=1 the frozen row is not asked (LibreOffice without a window saves no view).
cat >"$work/check.py" <<'EOF'
import csv, os, re, sys, zipfile
import xml.etree.ElementTree as ET

ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
rel = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
book, names, tables = sys.argv[1], sys.argv[2].split(","), sys.argv[3:]
z = zipfile.ZipFile(book)
xml = lambda name: ET.fromstring(z.read(name))

def fail(message):
    sys.exit(f"{book}: {message}")

strings = []
if "xl/sharedStrings.xml" in z.namelist():
    for si in xml("xl/sharedStrings.xml").findall("m:si", ns):
        strings.append("".join(t.text or "" for t in si.iter(f"{{{ns['m']}}}t")))
styles = xml("xl/styles.xml")
formats = {int(f.get("numFmtId")): f.get("formatCode") for f in styles.iterfind("m:numFmts/m:numFmt", ns)}
formats.setdefault(0, "General")
xfs = [int(x.get("numFmtId", 0)) for x in styles.find("m:cellXfs", ns).findall("m:xf", ns)]
fonts = styles.find("m:fonts", ns).findall("m:font", ns)
bold = [fonts[int(x.get("fontId", 0))].find("m:b", ns) is not None for x in styles.find("m:cellXfs", ns).findall("m:xf", ns)]
targets = {r.get("Id"): r.get("Target") for r in xml("xl/_rels/workbook.xml.rels")}
sheets = xml("xl/workbook.xml").find("m:sheets", ns).findall("m:sheet", ns)
if [s.get("name") for s in sheets] != names:
    fail(f"sheets {[s.get('name') for s in sheets]}, not {names}")

def column(ref):
    n = 0
    for ch in re.match(r"[A-Z]+", ref).group():
        n = n * 26 + ord(ch) - 64
    return n - 1

for sheet, table in zip(sheets, tables):
    name = sheet.get("name")
    target = targets[sheet.get(rel)].lstrip("/")
    ws = xml(target if target.startswith("xl/") else "xl/" + target)
    pane = ws.find("m:sheetViews/m:sheetView/m:pane", ns)
    if os.environ.get("NO_VIEW") != "1" and (pane is None or pane.get("state") != "frozen" or pane.get("ySplit") != "1" or pane.get("xSplit", "0") != "0"):
        fail(f"{name}: the header row is not frozen")
    cells = {}
    for c in ws.iterfind("m:sheetData/m:row/m:c", ns):
        v = c.find("m:v", ns)
        t = c.get("t", "n")
        if t == "inlineStr":
            value = "".join(x.text or "" for x in c.iter(f"{{{ns['m']}}}t"))
        elif v is None:
            continue
        else:
            value = strings[int(v.text)] if t == "s" else v.text
        style = int(c.get("s", 0))
        row = int(re.search(r"\d+", c.get("r")).group()) - 1
        cells[(row, column(c.get("r")))] = ("s" if t in ("s", "inlineStr", "str") else t, value,
                                            formats.get(xfs[style], "?"), bold[style])
    widths = {}
    for col in ws.iterfind("m:cols/m:col", ns):
        for k in range(int(col.get("min")) - 1, int(col.get("max"))):
            widths[k] = float(col.get("width"))
    with open(table, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, strict=True))
    header = rows[0]
    days = header[-1] in ("Zeit [d]", "Duration [d]")
    if days:
        header = header[:-1]
    seconds = next((k for k, caption in enumerate(header) if caption in ("Zeit [s]", "Duration [s]")), None)
    last = max(r for r, _ in cells)
    if last != len(rows) - 1:
        fail(f"{name}: {last} entries, the CSV {len(rows) - 1}")
    for k, caption in enumerate(header):
        if cells.get((0, k), ())[:2] != ("s", caption) or not cells[(0, k)][3]:
            fail(f"{name}: header {k}: {cells.get((0, k))}, not {caption!r} in bold")
        longest = max(len(r[k]) for r in rows)
        if widths.get(k, 0) < longest:
            fail(f"{name}: column {caption} is {widths.get(k)} wide for {longest} characters")
    for r, line in enumerate(rows[1:], start=1):
        for k, caption in enumerate(header):
            text, cell = line[k], cells.get((r, k))
            if caption in ("Zeit", "Duration"):
                # A duration, whole days included: the seconds column's.
                if cell is None or cell[0] != "n" or cell[2].lower().replace("hh", "h") != "[h]:mm:ss":
                    fail(f"{name}: {caption} of {line[0]}: {cell}, not a duration [h]:mm:ss")
                if abs(float(cell[1]) * 86400 - int(line[seconds])) > 1e-3:
                    fail(f"{name}: {caption} of {line[0]}: {cell[1]} days for {line[seconds]} s")
            elif caption in ("Bezeichnung", "Designation", "Markiert", "Marked"):
                # The CSV's guard against formulas is no part of a text cell.
                want = text[1:] if text[:2] in ("'=", "'+", "'-", "'@") else text
                if (cell or ("s", ""))[:2] != ("s", want):
                    fail(f"{name}: {caption} of {line[0]}: {cell}, not the text {want!r}")
            elif text == "":
                if cell is not None:
                    fail(f"{name}: {caption} of {line[0]}: {cell} where the CSV has nothing")
            elif cell is None or cell[0] != "n" or float(cell[1]) != float(text.replace(",", ".")):
                fail(f"{name}: {caption} of {line[0]}: {cell}, not the number {text}")
    print(f"{book}: {name}: {len(rows) - 1} entries as {table}")
EOF
check() { python3 "$work/check.py" "$@" || exit 1; }
check "$work/all_de.xlsx" Alarme,Warnungen,Ausschuss "$work"/de_{1,2,3}.csv
check "$work/all_en.xlsx" Alarms,Warnings,Rejects "$work"/en_{1,2,3}.csv
check "$work/both.xlsx" Alarme "$work/de_1.csv"
check "$work/panel.XLSX" Alarme "$work/de_1.csv"
grep -q 'Prüfstation' "$work/de_1.csv" || fail "the designation is not in the export"

# What the command line refuses, and a workbook that cannot be written.
status=0
"$export_" --project "$p" --mode all --csv "$work/x.csv" 2>"$work/err.txt" || status=$?
[ "$status" = 2 ] && grep -q "give --xlsx" "$work/err.txt" || fail "--mode all --csv ended with $status"
status=0
"$export_" --project "$p" --xlsx "$work/none/x.xlsx" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] && grep -q "cannot write $work/none/x.xlsx" "$work/err.txt" || fail "an unwritable workbook ended with $status"
status=0
"$export_" --project "$p" --mode all --archive 01012001 --xlsx "$work/x.xlsx" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] && [ ! -e "$work/x.xlsx" ] || fail "a shift without data wrote a workbook ($status)"

[ "$office" = office ] || { echo "workbook: ok"; exit 0; }

# As a user's spreadsheet opens them.
command -v soffice >/dev/null || { echo "workbook: LibreOffice is not installed: skipped"; exit 77; }
office() {  # office FILTER-OPTIONS FORMAT FILE: converted into $work/office
  local options=()
  [ -z "$1" ] || options=(--infilter="$1")
  timeout 120 soffice -env:UserInstallation="file://$work/office-profile" --headless "${options[@]}" \
    --convert-to "$2" --outdir "$work/office" "$3" >/dev/null 2>&1 || fail "LibreOffice could not convert $3"
}
# Its CSV import as a user's dialog has it (comma, quotes, US English, special numbers detected), the
# character set not named: the byte-order mark says UTF-8.
cp "$work/de_1.csv" "$work/import.csv"
office "CSV:44,34,,1,,1033,false,true" xlsx "$work/import.csv"
python3 - "$work/office/import.xlsx" "$tricky" <<'EOF'
import re, sys, zipfile
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
m = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
strings = ["".join(t.text or "" for t in si.iter(m + "t")) for si in ET.fromstring(z.read("xl/sharedStrings.xml"))]
sheet = z.read("xl/worksheets/sheet1.xml").decode()
if strings[0] != "Nummer" or "Zeit [d]" not in strings:
    sys.exit(f"the import's header: {strings[:9]}")
if "'" + sys.argv[2] not in strings:
    sys.exit(f"the import garbles the designation: {[s for s in strings if 'station' in s][:3]}")
# The days (column I) are numbers, as the seconds are.
days = re.findall(r'<c r="I(\d+)"[^>]*t="(\w+)"[^>]*><v>([^<]*)</v>', sheet)
if len(days) < 10 or any(t != "n" for _, t, _ in days[1:]):
    sys.exit(f"the import's days: {days[:3]}")
EOF
office "" xlsx "$work/all_de.xlsx"
NO_VIEW=1 check "$work/office/all_de.xlsx" Alarme,Warnungen,Ausschuss "$work"/de_{1,2,3}.csv
echo "workbook: ok, and as LibreOffice opens it"
