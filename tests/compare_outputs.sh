#!/usr/bin/env bash
# What a user sees, from two builds: snapshots at 800, 1024 and 1280 in all three modes, the --dump of
# a scripted run of every key, and the export CSV (qmv-export and the panel's own), compared byte for
# byte. For a change that must leave every picture and figure as it was:
#   compare_outputs.sh BEFORE_DIR AFTER_DIR PROJECT WORKDIR
# Each DIR holds qmv-panel and qmv-export (a build's app/ and tools/ copied side by side, or the
# build folder itself, which has them in app/ and tools/). The clock is frozen with faketime, so the
# header's time and the export's file names agree between the runs. Exit status 1 lists what differs.
set -euo pipefail
before=$1 after=$2 project=$3 work=$4
command -v faketime >/dev/null || { echo "compare_outputs: faketime is not installed (apt-get install faketime)" >&2; exit 2; }
program() {  # program DIR NAME
  for p in "$1/$2" "$1/app/$2" "$1/tools/$2"; do [ -x "$p" ] && { echo "$p"; return; }; done
  echo "compare_outputs: no $2 in $1" >&2
  exit 2
}
at='2022-12-27 10:30:00'

# Every key of the page, in an order that visits each mode, shift, zoom, sort and mark key, the
# scroll bar, the archive dialog and both languages.
actions=(--do "click AuswahlTaste 2" --do "click ZoomTaste 1" --do "click ZoomTaste 2" --do "click SortTaste 1"
         --do "click MTaste 3" --do "click AuswahlTaste 3" --do "click SortTaste 2" --do "click MTaste 1"
         --do "click AuswahlTaste 1" --do "scroll 5" --do "click MTaste 2" --do "click SchichtTaste 2"
         --do "click SchichtTaste 7" --do "click SchichtTaste 8" --do "archive 26122201" --do "language en"
         --do "click SchichtTaste 1" --do "click MTaste 2" --do "click ZoomTaste 1" --do "language de"
         --do "click SchichtTaste 8" --do "archive cancel" --do "click Fusszeile 4")

run() {  # run SIDE: every output of one build into WORKDIR/SIDE
  local side=$1 dir=$2 out=$work/$1
  local panel export_
  panel=$(program "$dir" qmv-panel)
  export_=$(program "$dir" qmv-export)
  mkdir -p "$out"
  # One place for both builds' project, since the dump names its pictures' paths.
  local p=$work/project
  fresh() { rm -rf "$p"; cp -r "$project" "$p"; rm -rf "$p/log" "$p/drive_c/TovinPresets.ini"; }
  for res in 800 1024 1280; do
    for mode in 1 2 3; do
      fresh
      FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$at" "$panel" --project "$p" --resolution "$res" --do "click AuswahlTaste $mode" \
        --snapshot "$out/snapshot_${res}_$mode.png" >/dev/null 2>&1
    done
  done
  fresh
  FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$at" "$panel" --project "$p" "${actions[@]}" --do "export $out/panel_export.csv" \
    --dump "$out/keys.json" >"$out/keys.out" 2>&1 || true
  sed -i "s|$out|OUT|g" "$out/keys.out"
  cp "$p/drive_c/TovinPresets.ini" "$out/presets.ini" 2>/dev/null || true
  fresh
  for mode in 1 2 3; do
    FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$at" "$export_" --project "$p" --mode "$mode" --csv "$out/export_$mode.csv" \
      >/dev/null 2>&1 || true
  done
  FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$at" "$export_" --project "$p" --archive 26122201 --csv "$out/export_archive.csv" \
    >/dev/null 2>&1 || true
  rm -rf "$p"
}

rm -rf "$work"
mkdir -p "$work"
run before "$before"
run after "$after"
status=0
for f in "$work"/before/*; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$work/after/$name"; then
    echo "compare_outputs: $name differs" >&2
    status=1
  fi
done
[ "$(ls "$work/before" | wc -l)" = "$(ls "$work/after" | wc -l)" ] || { echo "compare_outputs: not the same files" >&2; status=1; }
[ $status = 0 ] && echo "compare_outputs: $(ls "$work/before" | wc -l) outputs identical"
exit $status
