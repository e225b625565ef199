#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end a running panel as its exit key does: status 0, the control
# terminated, the log's folded repeats written; a headless run ended so says it wrote nothing.
#   panel_signals.sh PANEL PROJECT WORKDIR
set -euo pipefail
panel=$1 project=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
fail() { echo "panel_signals: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

for signal in TERM INT HUP; do
  p=$work/$signal
  cp -r "$project" "$p"
  rm -rf "$p/log"
  sheet=$p/Data/QMV_M1_1d.csv
  # A fault number that is text: each fetch reports it again, and the log folds the repeats.
  sed -i '0,/^,36,/s//,x36,/' "$sheet"
  "$panel" --project "$p" >"$p.out" 2>"$p.err" &
  pid=$!
  for _ in $(seq 100); do [ -s "$p/log/qmv-errors.log" ] && break; sleep 0.05; done
  [ -s "$p/log/qmv-errors.log" ] || { kill -KILL $pid; fail "SIG$signal: no report in the log"; }
  for round in 1 2 3; do
    sed "s/^Run time \[d\],.*/Run time [d],0.18$round/" "$sheet" >"$sheet.new" && mv "$sheet.new" "$sheet"
    sleep 0.3
  done
  kill -"$signal" $pid
  status=0
  wait $pid || status=$?
  [ "$status" = 0 ] || fail "SIG$signal: the panel ended with $status: $(cat "$p.err")"
  grep -q 'more times' "$p/log/qmv-errors.log" ||
    fail "SIG$signal: the folded repeats were lost: $(cat "$p/log/qmv-errors.log")"
done
echo "panel_signals: ok"
