#!/usr/bin/env bash
# qmv-simulate --init writes a whole panel project into a missing or an empty folder, one the panel
# starts on without a message or a report; an existing configuration file is kept.
#   init_project.sh QMV_SIMULATE QMV_PANEL WORK_DIR
set -euo pipefail
simulate=$1 panel=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../app" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
rm -rf "$work"
mkdir -p "$work/empty"
fail() { echo "init_project: $*" >&2; exit 1; }

"$simulate" --help >"$work/help" || fail "--help ended with $?"
grep -q '^usage: qmv-simulate --init DIR' "$work/help" || fail "--help shows no usage"

for project in "$work/missing/plant" "$work/empty"; do
  "$simulate" --init "$project" >"$work/init.out" || fail "--init $project ended with $?"
  [ -s "$project/QMV_VazezeDur/QMV_VazezeDur_Status_1280.gif" ] || fail "$project has no pictures"
  "$panel" --project "$project" --snapshot "$work/shot.png" 2>"$work/panel.err" || fail "the panel ended with $?"
  if grep 'qmv-panel' "$work/panel.err"; then fail "the panel on $project had messages"; fi
  [ ! -e "$project/log/qmv-errors.log" ] || fail "the panel on $project reported: $(cat "$project/log/qmv-errors.log")"
  [ -s "$work/shot.png" ] || fail "no snapshot of $project"
done

# The integrator's own settings stay; the sheets are written anew.
printf '[Project]\nWithRejectCounter=false\nNumberOfAlarms=40\nNumberOfWarnings=20\nNumberOfRejects=8\n' \
  >"$work/empty/Parameter/Program.ini"
cp "$work/empty/Parameter/Program.ini" "$work/program.before"
"$simulate" --init "$work/empty" --date 2022-12-27 >/dev/null
cmp -s "$work/program.before" "$work/empty/Parameter/Program.ini" || fail "--init replaced Program.ini"
grep -q '^Shift date,2022-12-27' "$work/empty/Data/QMV_M1_1d.csv" || fail "--init kept the old sheets"
echo "init_project: ok"
