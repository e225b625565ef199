#!/usr/bin/env bash
# qmv-panel's scripted actions from the command line: a bad action ends the panel with status 2
# before anything runs; a footer key prints its code and runs the footer command with it, without a
# shell; the exit key ends the panel.
#   panel_actions.sh PANEL PROJECT WORKDIR
set -euo pipefail
panel=$1 project=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
fail() { echo "panel_actions: $*" >&2; exit 1; }

# refused WHAT ARGS...: status 2 and one line on standard error saying WHAT; no output, no footer code,
# no footer command.
printf '#!/usr/bin/env bash\necho "$2" >>"$1"\n' >"$work/record.sh"
refused() {
  local what=$1 status=0
  shift
  "$panel" --project "$work/project" --footer-command "bash $work/record.sh $work/refused-codes" "$@" \
    --dump "$work/never.json" >"$work/bad.out" 2>"$work/bad.err" || status=$?
  [ "$status" = 2 ] || fail "$* ended with $status, not 2"
  [ "$(wc -l <"$work/bad.err")" = 1 ] || fail "$* wrote more than one line: $(cat "$work/bad.err")"
  grep -qF -- "$what" "$work/bad.err" || fail "$* did not say '$what': $(cat "$work/bad.err")"
  [ ! -s "$work/bad.out" ] || fail "$* printed $(cat "$work/bad.out")"
  [ ! -e "$work/never.json" ] || fail "the panel ran despite $*"
}
refused 'SchichtTaste has no key 9' --do "click SchichtTaste 9"
# Footer key 3 is not in use on machine 1: invisible, as the window and the browser show it.
refused 'footer key 3 is not in use' --do "click Fusszeile 3"
refused 'footer key 3 is not in use' --do "click SchichtTaste 2" --do "click Fusszeile 3"
refused '--export-key 3: footer key 3 is not in use' --export-key 3
refused 'the archive dialog is not open' --do "archive 22122602"
refused 'the archive dialog is not open' --do "click SchichtTaste 8" --do "archive cancel" --do "archive 26122202"
refused 'the result is DDMMYYSS' --do "click SchichtTaste 8" --do "archive 2212"
refused 'the result is DDMMYYSS' --do "click SchichtTaste 8" --do "archive 99999999"
refused 'unknown option --colour (qmv-panel --help lists the options)' --colour red
refused '--resolution takes 800, 1024 or 1280, not 640 (qmv-panel --help lists the options)' --resolution 640
sleep 0.3
[ ! -e "$work/refused-codes" ] || fail "a refused panel ran the footer command: $(cat "$work/refused-codes")"
# The archive switched off: key 8 is a shift key and opens no dialog to answer.
cp -r "$work/project" "$work/no-archive"
sed -i 's/^ArchivMaxAgeInDays=.*/ArchivMaxAgeInDays=0/' "$work/no-archive/drive_c/TovinQMV/TQmv.ini"
status=0
"$panel" --project "$work/no-archive" --do "click SchichtTaste 8" --do "archive 26122202" \
  --dump "$work/no-archive.json" >/dev/null 2>"$work/bad.err" || status=$?
[ "$status" = 2 ] && grep -q 'the archive dialog is not open' "$work/bad.err" ||
  fail "an answer without the dialog ended with $status: $(cat "$work/bad.err")"

# The command's words stay words: the file name with a blank and a ';' reaches the script whole.
"$panel" --project "$work/project" --footer-command "bash $work/record.sh \"$work/codes; x\"" \
  --do "click Fusszeile 4" --do "click Fusszeile 11" --do "click SchichtTaste 2" \
  --snapshot "$work/after.png" >"$work/out.txt" 2>"$work/err.txt"
grep -qx 'footer-key 1104' "$work/out.txt" || fail "footer key 4 printed no code"
grep -qx 'footer-key 1111' "$work/out.txt" || fail "the exit key printed no code"
for _ in $(seq 50); do [ -s "$work/codes; x" ] && break; sleep 0.1; done
[ "$(cat "$work/codes; x")" = 1104 ] || fail "the footer command did not get the code (only keys other than exit run it)"
[ -s "$work/after.png" ] || fail "no snapshot after the exit key"
# A footer command whose program is missing is the operator's message, not only a line on stderr.
"$panel" --project "$work/project" --footer-command "$work/no-such-program" --do "click Fusszeile 4" \
  --dump "$work/footer.json" >/dev/null 2>"$work/footer.err"
grep -q "message: Die Taste konnte ihr Programm $work/no-such-program nicht starten" "$work/footer.err" ||
  fail "the missing footer program was not told: $(cat "$work/footer.err")"
# The table's keys: what they choose is in the presets file at once, and a panel started again shows
# exactly the same page.
keys=(--do "click AuswahlTaste 2" --do "click ZoomTaste 1" --do "click SortTaste 1" --do "click MTaste 4"
      --do "click MTaste 2")
"$panel" --project "$work/project" "${keys[@]}" --dump "$work/keys.json" >/dev/null 2>&1
presets=$work/project/drive_c/TovinPresets.ini
grep -qx 'Modus=2' <(tr -d '\r' <"$presets") || fail "the presets file does not start in mode 2"
section=$(tr -d '\r' <"$presets" | sed -n '/^\[M1_QMV_Warnings\]/,/^\[/p')
for line in Zoom=30 Sort=true NumberOfTags=2; do
  grep -qx "$line" <<<"$section" || fail "the warnings presets lack $line"
done
# What the dump tells of the choices: the heading of the mode, the scale's end, the keys shown pressed
# (the mode key, the sort key, the running shift's key and the two marked rows' keys).
facts() {
  grep -c '"Pressed": true' "$1"
  grep -o '"TextKey": "[^"]*"' "$1"
  grep -A12 '"name": "Scala"' "$1" | grep -o '"Caption": "[^"]*"' | tr '\n' ' '
}
[ "$(grep -c '"Pressed": true' "$work/keys.json")" = 5 ] || fail "not the five keys pressed after the actions"
grep -q '"TextKey": "@QMV_Warnings.0"' "$work/keys.json" || fail "the dump does not show the warnings"
"$panel" --project "$work/project" --dump "$work/again.json" >/dev/null 2>&1
[ "$(facts "$work/keys.json")" = "$(facts "$work/again.json")" ] || fail "a panel started again shows other choices"
echo "panel_actions: ok"
