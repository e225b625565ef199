#!/usr/bin/env bash
# The build installed into a prefix of its own: the programs, the sample plant with its pictures and
# the CMake package are where an integrator looks for them; the installed qmv-panel renders the
# installed sample; the embedding example builds against the installed library and starts; and the
# Debian packages hold the same.
#   install_embed.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
build=$1 source=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
fail() { echo "install_embed: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"
for f in bin/qmv-panel bin/qmv-simulate bin/qmv-export bin/qmv-make-pictures share/qmv/sample/Parameter/Program.ini \
  share/qmv/sample/QMV_VazezeDur/QMV_VazezeDur_F_S_1280.bmp share/qmv/sample/Standard/F_Exit_1280.gif \
  lib/cmake/qmv/qmvConfig.cmake include/qmv/panel/status_panel.h; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
# The widget's header is the whole public API: no header of the panel's or the control's insides.
headers=$(cd "$prefix/include" && find . -type f | sort)
[ "$headers" = "./qmv/panel/status_panel.h" ] || fail "headers other than the widget's were installed: $headers"
[ ! -e "$prefix/share/qmv/sample/log" ] || fail "the sample's log was installed"

# The installed sample is read, not written: the panel runs on a copy, as an operator's would.
cp -r "$prefix/share/qmv/sample" "$work/plant"
"$prefix/bin/qmv-panel" --project "$work/plant" --snapshot "$work/plant.png" 2>"$work/panel.err" ||
  fail "the installed qmv-panel failed: $(cat "$work/panel.err")"
[ -s "$work/plant.png" ] || fail "the installed qmv-panel wrote no snapshot"
# It finds its web view's module where it was installed: the module, loaded, judges the address.
set +e
QT_QPA_PLATFORM=offscreen "$prefix/bin/qmv-panel" --project "$work/plant" --web-port 0 --web-bind no-address 2>"$work/web.err"
status=$?
set -e
[ "$status" = 2 ] && grep -q 'takes an IP address' "$work/web.err" ||
  fail "the installed qmv-panel did not load its web view: $(cat "$work/web.err")"

cmake -S "$source/examples/embed" -B "$work/embed" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >"$work/embed.log" 2>&1 || fail "the example does not configure: $(tail -20 "$work/embed.log")"
cmake --build "$work/embed" >>"$work/embed.log" 2>&1 || fail "the example does not build: $(tail -20 "$work/embed.log")"
# It runs until it is closed: still running after two seconds is a start.
set +e
QT_QPA_PLATFORM=offscreen timeout 2 "$work/embed/qmv-embed-example" "$work/plant" 2>"$work/embed.err"
status=$?
set -e
[ "$status" = 124 ] || fail "the example ended with $status: $(cat "$work/embed.err")"
"$work/embed/qmv-embed-example" "$work/nothing" 2>/dev/null && fail "the example took a folder that is no project"

# On a real 1280 x 1024 screen its window, footer line included, is on the screen; on a larger one
# the page keeps its own size above the line.
window_size() {  # window_size SCREEN: WIDTHxHEIGHT+X+Y of the example's window on an X screen of that size
  local number display xvfb size="" last="" example
  # Xvfb picks a free display itself and names it.
  exec 5< <(Xvfb -displayfd 1 -screen 0 "$1x24" -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r -t 20 number <&5 || { kill "$xvfb" 2>/dev/null; return 0; }
  display=:$number
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$work/embed/qmv-embed-example" "$work/plant" 2>/dev/null &
  example=$!
  # Its largest window of its class (Qt's hidden leader and selection windows carry the name too),
  # once its size holds.
  for _ in $(seq 200); do
    size=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep '("qmv-embed-example"' |
      grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | awk -Fx '{ split($2, r, "+"); print $1 * r[1], $0 }' |
      sort -n | tail -1 | cut -d' ' -f2) || true
    [[ $size == [1-9]x[1-9]+* ]] && size=""
    [ -n "$size" ] && [ "$size" = "$last" ] && break
    last=$size
    sleep 0.2
  done
  kill "$example" "$xvfb" 2>/dev/null || true
  wait "$example" 2>/dev/null || true
  exec 5<&-
  echo "$size"
}
if command -v Xvfb >/dev/null && command -v xwininfo >/dev/null; then
  small=$(window_size 1280x1024)
  [[ $small =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no example window on a 1280 x 1024 screen: '$small'"
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  ((x + w <= 1280 && y + h <= 1024 && h > 1000)) || fail "the example's window $small is not on a 1280 x 1024 screen"
  large=$(window_size 1600x1200)
  [[ $large =~ ^1280x(10[3-9][0-9])\+ ]] || fail "on a 1600 x 1200 screen the example's window is $large, not the page and a line"
else
  echo "install_embed: Xvfb or xwininfo missing, the example's window was not measured"
fi

if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || fail "cpack failed: $(tail -20 "$work/cpack.log")"
  runtime=$(ls "$work"/deb/qmv-panel_*.deb) dev=$(ls "$work"/deb/qmv-panel-dev_*.deb)
  dpkg-deb -c "$runtime" >"$work/runtime.list"
  dpkg-deb -c "$dev" >"$work/dev.list"
  grep -q '\./usr/bin/qmv-panel$' "$work/runtime.list" || fail "the package has no /usr/bin/qmv-panel"
  grep -q 'usr/share/qmv/sample/QMV_VazezeDur/QMV_VazezeDur_Status_1280.gif' "$work/runtime.list" ||
    fail "the package has no sample pictures"
  dpkg-deb -f "$runtime" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on Qt"
  grep -q 'usr/lib/qmv/libqmv-panel-web.so$' "$work/runtime.list" || fail "the package has no web view module"
  dpkg-deb -f "$runtime" Depends | grep -q 'libqt6httpserver6' || fail "the package does not depend on Qt HTTP Server"
  grep -q 'usr/lib/cmake/qmv/qmvTargets.cmake' "$work/dev.list" || fail "the dev package has no CMake package"
else
  echo "install_embed: dpkg-deb or dpkg-shlibdeps missing, the packages were not made"
fi
echo "install_embed: ok"
