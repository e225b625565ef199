#!/usr/bin/env bash
# qmv-report against qmv-export: the text of the report (pdftotext) holds every entry of every mode
# with the export's figures, for the running shift and an archived one, in both languages; a long
# table runs over pages that each say "Page N of M"; a range of days holds qmv-history's sums; the
# panel's print key writes the same report and hands it to a print command, whose failure is told;
# every wrong use is one line and status 2.
#   report.sh REPORT EXPORT HISTORY PANEL PROJECT WORKDIR
set -euo pipefail
report=$1 export_=$2 history=$3 panel=$4 project=$5 work=$6
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for tool in python3 pdftotext pdfinfo; do
  command -v $tool >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
fail() { echo "report: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
p=$work/project
rm -f "$p/drive_c/TovinPresets.ini"

# Every CSV row, its fields joined by blanks, is a line of the report's text (blanks collapsed);
# each mode's entry count is told.
holds() {  # holds PDF CSV...
  python3 - "$@" <<'EOF'
import collections, csv, re, subprocess, sys
pdf, tables = sys.argv[1], sys.argv[2:]
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout
lines = collections.Counter(" ".join(l.split()) for l in text.splitlines())
for table in tables:
    with open(table, newline="", encoding="utf-8-sig") as f:
        header, *rows = list(csv.reader(f, strict=True))
    for row in rows:
        # The CSV's duration in days is the export's own; the report shows the rest.
        fields = row[:-1] if header[-1].endswith("[d]") else row
        line = " ".join(" ".join(x.split()) for x in fields if x != "")
        if lines[line] < 1:
            sys.exit(f"{pdf}: no line '{line}' of {table}")
        lines[line] -= 1
    if not re.search(rf"^\s*{len(rows)} (Einträge|entries) - ", text, re.M):
        sys.exit(f"{pdf}: no count of the {len(rows)} entries of {table}")
print(f"{pdf}: every entry of {len(tables)} tables")
EOF
}

for language in de en; do
  for shift in "--shift 1" "--archive 24122202"; do
    name=$language${shift//[^0-9]/}
    for mode in 1 2 3; do
      # shellcheck disable=SC2086
      "$export_" --project "$p" $shift --mode $mode --language $language --csv "$work/$name-$mode.csv" >/dev/null
    done
    # shellcheck disable=SC2086
    "$report" --project "$p" $shift --language $language --pdf "$work/$name.pdf" >"$work/out.txt"
    grep -q "written to $work/$name.pdf" "$work/out.txt" || fail "no word of the report written"
    holds "$work/$name.pdf" "$work/$name-"{1,2,3}.csv
  done
done
# (The texts are taken whole: grep -q ending early would fail the pipe.)
grep -q "Schichtbericht" <<<"$(pdftotext "$work/de1.pdf" -)" || fail "the German report is not in German"
text=$(pdftotext "$work/en1.pdf" -)
grep -q "Shift report" <<<"$text" || fail "the English report is not in English"
for part in "Machine" "M1" "27.12.2022" "06:00:00-14:00:00" "Pareto by duration" "Pareto by count" \
  "cumulative share" "Compared with earlier shifts" "previous shift" "worse than usual"; do
  grep -qF "$part" <<<"$text" || fail "the report lacks '$part'"
done

# The comparison, recomputed from the exports of the 7 shifts before the running one (the sample's
# shift keys 2..7, then the archived third shift of 24.12.2022): the previous shift's figures, the
# change, the mean, and the marks of a Poisson upper bound at 1 %.
for mode in 1 2 3; do
  for k in 2 3 4 5 6 7; do
    "$export_" --project "$p" --shift $k --mode $mode --language en --csv "$work/before$k-$mode.csv" >/dev/null
  done
  "$export_" --project "$p" --archive 24122203 --mode $mode --language en --csv "$work/before8-$mode.csv" >/dev/null
done
python3 - "$work" <<'EOF'
import csv, math, subprocess, sys
work = sys.argv[1]
def table(name):
    with open(f"{work}/{name}", newline="", encoding="utf-8-sig") as f:
        header, *rows = list(csv.reader(f, strict=True))
    at = {c: i for i, c in enumerate(header)}
    seconds = at.get("Duration [s]")
    return {int(r[0]): (int(r[at["Count"]]), int(r[seconds]) if seconds is not None else 0) for r in rows}
def clock(text):
    sign = -1 if text.startswith("-") else 1
    h, m, s = (int(x) for x in text.lstrip("+-").split(":"))
    return sign * (h * 3600 + m * 60 + s)
def at_least(mean, k):
    return 1 - sum(math.exp(-mean) * mean**j / math.factorial(j) for j in range(k))
text = subprocess.run(["pdftotext", "-layout", f"{work}/en1.pdf", "-"], check=True, capture_output=True,
                      text=True).stdout
sections = text.split("Compared with earlier shifts")[1:]
if len(sections) != 3:
    sys.exit(f"{len(sections)} comparisons, not one per mode")
for mode, section in zip((1, 2, 3), sections):
    now = table(f"en1-{mode}.csv")
    before = [table(f"before{k}-{mode}.csv") for k in range(2, 9)]
    timed = mode != 3
    shown = {}
    for line in section.split('"worse than usual"')[0].splitlines():
        words = line.split()
        if not words or not words[0].isdigit() or len(words) < 6:
            continue
        mark = ""
        if words[-1] == "new":
            mark, words = "new", words[:-1]
        elif words[-3:] == ["worse", "than", "usual"]:
            mark, words = "worse", words[:-3]
        times = [clock(w) for w in words[-3:]] if timed else []
        counts = words[-7:-3] if timed else words[-4:]
        shown[int(words[0])] = (counts, times, mark)
    faults = {f for f, v in now.items() if v != (0, 0)} | {f for f, v in before[0].items() if v != (0, 0)}
    if set(shown) != faults:
        sys.exit(f"mode {mode}: the comparison shows {sorted(set(shown) ^ faults)} wrongly")
    for fault in faults:
        count, secs = now.get(fault, (0, 0))
        earlier = [b.get(fault, (0, 0)) for b in before]
        prev = earlier[0]
        mean = sum(c for c, _ in earlier) / 7
        want = [str(count), str(prev[0]), "%+d" % (count - prev[0]) if count != prev[0] else "0", "%.1f" % mean]
        counts, times, mark = shown[fault]
        if counts != want:
            sys.exit(f"mode {mode} fault {fault}: {counts}, not {want}")
        if timed:
            mean_secs = sum(s for _, s in earlier) / 7
            if times[0] != secs or times[1] != secs - prev[1] or abs(times[2] - mean_secs) > 1:
                sys.exit(f"mode {mode} fault {fault}: durations {times}, not {secs}, {secs - prev[1]}, {mean_secs}")
        expected = ("new" if count > 0 else "") if mean == 0 else ("worse" if at_least(mean, count) < 0.01 else "")
        if mark != expected:
            sys.exit(f"mode {mode} fault {fault}: mark '{mark}', not '{expected}' (mean {mean}, now {count})")
print("the comparison is the exports' own")
EOF

# Each page says its number and the number of pages; the table goes on over them, its captions
# again on top. The long table: every alarm of the running shift with a count.
python3 - "$p/Data/QMV_M1_1d.csv" <<'EOF'
import sys
path = sys.argv[1]
lines = open(path, encoding="utf-8").read().split("\n")
start = next(i for i, l in enumerate(lines) if l.startswith(",Alarm,"))
for i in range(start + 1, len(lines)):
    f = lines[i].split(",")
    if len(f) > 3 and f[1].isdigit():
        f[2], f[3] = "0.0005", str(int(f[1]) % 9 + 1)
        lines[i] = ",".join(f)
open(path, "w", encoding="utf-8").write("\n".join(lines))
EOF
"$report" --project "$p" --shift 1 --language en --pdf "$work/long.pdf" >/dev/null
"$export_" --project "$p" --shift 1 --mode 1 --language en --csv "$work/long-1.csv" >/dev/null
[ "$(wc -l <"$work/long-1.csv")" -gt 200 ] || fail "the long table is not long"
holds "$work/long.pdf" "$work/long-1.csv"
pages=$(pdfinfo "$work/long.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" -ge 8 ] || fail "a table of 256 entries on $pages pages"
for ((n = 1; n <= pages; n++)); do
  grep -qx "Page $n of $pages" <<<"$(pdftotext -f $n -l $n "$work/long.pdf" -)" ||
    fail "page $n has no 'Page $n of $pages'"
done
for n in 2 3; do
  grep -q "Number *Designation *Duration" <<<"$(pdftotext -layout -f $n -l $n "$work/long.pdf" -)" ||
    fail "page $n of the table has no captions"
done

# A range of days: the history's sums, as qmv-history query shows them.
"$history" ingest --project "$p" >/dev/null
"$report" --project "$p" --from 2022-12-24 --to 2022-12-26 --language en --pdf "$work/range.pdf" >/dev/null
for mode in 1 2 3; do
  "$history" query --project "$p" --from 2022-12-24 --to 2022-12-26 --mode $mode --language en \
    --csv "$work/range-$mode.csv" >/dev/null
done
holds "$work/range.pdf" "$work/range-"{1,2,3}.csv
grep -q "9 shifts" <<<"$(pdftotext "$work/range.pdf" -)" || fail "the range does not say its shifts"

# The print key: the report of the shift shown, the same text as qmv-report's, handed to the
# command with the file as its last argument; an archived shift shown is the one reported.
cat >"$work/print.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/print-args.txt"
EOF
chmod +x "$work/print.sh"
same() {  # same PDF PDF: the texts but for the time they were made
  diff <(pdftotext -layout "$1" - | grep -v 'made [0-9]') <(pdftotext -layout "$2" - | grep -v 'made [0-9]') >/dev/null ||
    fail "$1 and $2 differ"
}
"$panel" --project "$p" --do "language en" --print-key 2 --print-command "$work/print.sh --copies 2" \
  --do "click Fusszeile 2" --dump "$work/unused.json" >"$work/key.txt" 2>"$work/key.err"
written=$(sed -n 's/^report //p' "$work/key.txt")
case $written in "$p"/reports/report_M1_shift1_*.pdf) ;; *) fail "the print key wrote '$written'" ;; esac
grep -q 'footer-key 1102' "$work/key.txt" && fail "the print key handed its code on"
[ "$(cat "$work/print-args.txt")" = "--copies
2
$written" ] || fail "the print command got $(cat "$work/print-args.txt")"
same "$written" "$work/long.pdf"
"$panel" --project "$p" --do "language en" --do "click SchichtTaste 8" --do "archive 24122202" --print-key 2 \
  --report-folder "$work/reports" --do "click Fusszeile 2" --dump "$work/unused.json" >"$work/key.txt" 2>&1
written=$(sed -n 's/^report //p' "$work/key.txt")
case $written in "$work"/reports/report_M1_archive24122202_*.pdf) ;; *) fail "the print key wrote '$written'" ;; esac
same "$written" "$work/en24122202.pdf"

# A print command that fails is told, and the panel ends with 1.
status=0
printf '#!/bin/sh\nexit 3\n' >"$work/jammed.sh"
chmod +x "$work/jammed.sh"
"$panel" --project "$p" --print-key 2 --print-command "$work/jammed.sh" --do "click Fusszeile 2" \
  --dump "$work/unused.json" >/dev/null 2>"$work/key.err" || status=$?
[ "$status" = 1 ] || fail "a failed print command ended the panel with $status"
grep -q "print command $work/jammed.sh: it ended with status 3" "$work/key.err" || fail "the failed print: $(cat "$work/key.err")"
status=0
"$panel" --project "$p" --print-key 2 --print-command "$work/no-such-program" --do "click Fusszeile 2" \
  --dump "$work/unused.json" >/dev/null 2>"$work/key.err" || status=$?
[ "$status" = 1 ] || fail "a missing print command ended the panel with $status"
grep -q "print command $work/no-such-program" "$work/key.err" || fail "the missing print: $(cat "$work/key.err")"

# Wrong uses: one line, status 2, nothing written.
refused() {  # refused PROGRAM MESSAGE ARGS...
  local program=$1 message=$2 status=0
  shift 2
  "$program" "$@" >"$work/r.out" 2>"$work/r.err" || status=$?
  [ "$status" = 2 ] || fail "$* ended with $status, not 2"
  grep -qF -- "$message" "$work/r.err" || fail "$*: no '$message' in $(cat "$work/r.err")"
  [ "$(wc -l <"$work/r.err")" = 1 ] || fail "$*: not one line: $(cat "$work/r.err")"
}
x=$work/x.pdf
# clang-format off
refused "$report" "unknown option --colour"            --project "$p" --shift 1 --pdf "$x" --colour red
refused "$report" "--project names the panel project"  --shift 1 --pdf "$x"
refused "$report" "say which shift"                    --project "$p" --pdf "$x"
refused "$report" "say which shift"                    --project "$p" --shift 1 --archive 24122201 --pdf "$x"
refused "$report" "say which shift"                    --project "$p" --shift 1 --from 2022-12-24 --to 2022-12-26 --pdf "$x"
refused "$report" "--shift takes 1 to 7"               --project "$p" --shift 8 --pdf "$x"
refused "$report" "--archive takes DDMMYYSS"           --project "$p" --archive 3112229 --pdf "$x"
refused "$report" "a range takes both days"            --project "$p" --from 2022-12-24 --pdf "$x"
refused "$report" "--to takes a day YYYY-MM-DD"        --project "$p" --from 2022-12-24 --to 2022-02-30 --pdf "$x"
refused "$report" "is after --to"                      --project "$p" --from 2022-12-26 --to 2022-12-24 --pdf "$x"
refused "$report" "--pdf names the file to write"      --project "$p" --shift 1
refused "$report" "missing value after --pdf"          --project "$p" --shift 1 --pdf
refused "$report" "no machine M9"                      --project "$p" --shift 1 --machine M9 --pdf "$x"
refused "$report" "no texts in fr"                     --project "$p" --shift 1 --language fr --pdf "$x"
refused "$report" "does not exist"                     --project "$work/none" --shift 1 --pdf "$x"
refused "$panel"  "--print-key takes a footer key 1 to 10" --project "$p" --print-key 11 --dump "$work/unused.json"
refused "$panel"  "go with --print-key"                --project "$p" --print-command lp --dump "$work/unused.json"
refused "$panel"  "name the same key"                  --project "$p" --print-key 2 --export-key 2 --dump "$work/unused.json"
refused "$panel"  "footer key 3 is not in use"         --project "$p" --print-key 3 --dump "$work/unused.json"
# clang-format on
# A shift the data folder lacks: one line, status 1.
status=0
"$report" --project "$p" --archive 01012701 --pdf "$x" >/dev/null 2>"$work/r.err" || status=$?
[ "$status" = 1 ] || fail "a missing archived shift ended with $status"
[ "$(cat "$work/r.err")" = "qmv-report: the data folder holds no archived shift 01012701 of M1" ] ||
  fail "a missing archived shift: $(cat "$work/r.err")"
[ ! -e "$x" ] || fail "a refused report wrote its file"
echo "report: ok"
