#!/usr/bin/env bash
# What bash scripts/panel installs and builds: the panel's packages only (no chromium, no test or
# benchmark libraries), and the panel preset builds the panel, its web module, the simulator and the
# picture generator, nothing of the tests or benchmarks. The test command's list has everything, with
# file for CPack's Debian package.
#   panel_preset.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
fail() { echo "panel_preset: $*" >&2; exit 1; }

# install-deps with nothing installed: what it would install, from a stand-in apt-get.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = install ] && shift 2 && echo "$@" >>"%s/installed"\nexit 0\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
wants() {  # wants ARG: the packages install-deps ARG installs, one a line
  rm -f "$work/installed"
  PATH="$work/bin:$PATH" bash "$source/scripts/install-deps" "$@" >/dev/null
  tr ' ' '\n' <"$work/installed" | sort
}
panel=$(wants panel)
all=$(wants)
for p in qt6-base-dev qt6-httpserver-dev libpaho-mqttpp-dev libgif-dev fonts-dejavu-core g++ cmake ninja-build; do
  grep -qx "$p" <<<"$panel" || fail "scripts/panel does not install $p"
done
for p in chromium libgtest-dev libgmock-dev libbenchmark-dev xvfb clang-format file; do
  grep -qx "$p" <<<"$panel" && fail "scripts/panel installs $p"
done
for p in $panel chromium mosquitto mosquitto-clients libgtest-dev libbenchmark-dev xvfb x11-utils file dpkg-dev; do
  grep -qx "$p" <<<"$all" || fail "the test command does not install $p"
done
grep -q 'install-deps panel' "$source/scripts/panel" && grep -q -- '--preset panel' "$source/scripts/panel" ||
  fail "scripts/panel does not use the panel's packages and preset"

# The panel preset, configured in a folder of its own: what its build would run.
cmake -S "$source" --preset panel -B "$work/build" >"$work/configure.log" 2>&1 ||
  fail "the panel preset does not configure: $(tail -5 "$work/configure.log")"
targets=$(python3 -c '
import json, sys
presets = json.load(open(sys.argv[1]))["buildPresets"]
print(" ".join(next(p for p in presets if p["name"] == "panel")["targets"]))' "$source/CMakePresets.json")
# shellcheck disable=SC2086
ninja -C "$work/build" -t commands $targets >"$work/plan" || fail "the panel preset's targets are not in the build"
made=$(grep -o -- '-o [^ ]*' "$work/plan" | grep -v '\.o$' | sed 's/^-o //' | sort | tr '\n' ' ')
[ "$made" = "app/libqmv-panel-web.so app/qmv-make-pictures app/qmv-panel tools/qmv-simulate " ] ||
  fail "the panel preset makes $made"
grep -qiE 'tests/|bench/|gtest|benchmark' "$work/plan" &&
  fail "the panel preset compiles tests or benchmarks: $(grep -oiE '[^ ]*(tests/|bench/)[^ ]*' "$work/plan" | head -3)"
echo "panel_preset: $(wc -l <"$work/plan") steps"
echo "panel_preset: ok"
