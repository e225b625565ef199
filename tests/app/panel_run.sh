#!/usr/bin/env bash
# Runs qmv-panel on a copy of a panel project (so presets and the log stay out of the source tree)
# and checks that the picture it writes has the panel's size.
#   panel_run.sh snapshot PANEL PROJECT WORKDIR RESOLUTION
#   panel_run.sh window   PANEL PROJECT WORKDIR            (a real X window under xvfb-run)
set -euo pipefail
mode=$1 panel=$2 project=$3 work=$4 res=${5:-1280}
# Sanitizer builds: the system libraries under Qt keep some memory until exit.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

png_size() {  # width x height from the IHDR chunk
  local hex
  hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

case $res in
  800) want=800x600 ;;
  1024) want=1024x768 ;;
  *) want=1280x1024 ;;
esac

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
rm -f "$work/project/drive_c/TovinPresets.ini"
out=$work/panel.png

if [ "$mode" = window ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is not installed: skipped"
    exit 77
  fi
  want=1280x1024
  xvfb-run -a -s "-screen 0 1600x1200x24" "$panel" --project "$work/project" --grab-after-ms 1500 --grab "$out"
else
  "$panel" --project "$work/project" --resolution "$res" --snapshot "$out"
fi

[ -s "$out" ] || { echo "no picture written: $out"; exit 1; }
got=$(png_size "$out")
if [ "$got" != "$want" ]; then
  echo "picture is $got, the panel is $want"
  exit 1
fi
echo "$out: $got"
