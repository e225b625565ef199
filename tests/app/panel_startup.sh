#!/usr/bin/env bash
# qmv-panel's start-up checks as an operator meets them: a --project that is missing, no folder or
# no panel project, and a window without a display, each end with status 2 and one line on standard
# error, before anything is created; --help names the error log.
#   panel_startup.sh PANEL PROJECT WORKDIR
set -euo pipefail
panel=$1 project=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
rm -rf "$work"
mkdir -p "$work/empty"
: >"$work/plain"
fail() { echo "panel_startup: $*" >&2; exit 1; }

# expect STATUS WHAT -- ARGS...: the panel ends with STATUS and one line of standard error holding WHAT.
expect() {
  local want=$1 what=$2 status
  shift 3
  set +e
  "$@" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  [ "$status" = "$want" ] || fail "$* ended with $status, not $want: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$* wrote more than one line: $(cat "$work/err")"
  grep -qF -- "$what" "$work/err" || fail "$* did not say '$what': $(cat "$work/err")"
}

for mode in "--snapshot $work/x.png" "--dump $work/x.json"; do
  # shellcheck disable=SC2086
  expect 2 "$work/nonexistent/xyz does not exist" -- "$panel" --project "$work/nonexistent/xyz" $mode
  # shellcheck disable=SC2086
  expect 2 "$work/plain is no folder" -- "$panel" --project "$work/plain" $mode
  # shellcheck disable=SC2086
  expect 2 "$work/empty is no panel project: it lacks Parameter/Program.ini" -- "$panel" --project "$work/empty" $mode
done
[ ! -e "$work/nonexistent" ] || fail "the missing project folder was created"
[ -z "$(ls -A "$work/empty")" ] || fail "something was created in the empty folder: $(ls -A "$work/empty")"
[ ! -e "$work/x.png" ] && [ ! -e "$work/x.json" ] || fail "a refused panel wrote its output"

# A window without a display, and with one that cannot be opened, on a whole project.
cp -r "$project" "$work/project"
expect 2 "no display" -- env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$panel" --project "$work/project"
expect 2 "the display :31999 cannot be opened" -- env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:31999 \
  "$panel" --project "$work/project"
[ ! -e "$work/project/log" ] || fail "a panel without a display made its log"

"$panel" --help >"$work/help" || fail "--help ended with $?"
grep -q 'DIR/log/qmv-errors.log' "$work/help" || fail "--help does not name the error log"
echo "panel_startup: ok"
