#!/usr/bin/env bash
# qmv-panel --web-port from the command line: it prints its address, serves the page and a picture
# of the panel's size, refuses a press without the token (and with a wrong one) and takes one with
# it; the token is never printed or logged; operating without a token file is refused at start.
#   panel_web.sh PANEL PROJECT WORKDIR
set -euo pipefail
panel=$1 project=$2 work=$3
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
fail() { echo "panel_web: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp -r "$project" "$work/project"
rm -f "$work/project/drive_c/TovinPresets.ini"
token=tok-$RANDOM-$RANDOM-web-view
printf '%s\n' "$token" >"$work/token"
chmod 600 "$work/token"

pid=
stop() { [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; pid=; }
trap stop EXIT

# start ARGS...: the panel in the background; its address when it listens.
start() {
  "$panel" --project "$work/project" "$@" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  for _ in $(seq 100); do
    url=$(sed -n 's/^web \(http:[^ ]*\).*/\1/p' "$work/out.txt")
    [ -n "$url" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the panel ended: $(cat "$work/err.txt")"
    sleep 0.1
  done
  fail "the panel printed no address"
}

# Where shift key 2 lies on the page, from the dump (twips, 15 a pixel).
"$panel" --project "$work/project" --dump "$work/page.json" >/dev/null 2>&1
key=$(python3 - "$work/page.json" <<'EOF'
import json, sys
for e in json.load(open(sys.argv[1]))["elements"]:
    if e["name"] == "SchichtTaste" and e["index"] == 2:
        p = e["properties"]
        print(int((p["Left"] + p["Width"] / 2) / 15), int((p["Top"] + p["Height"] / 2) / 15))
EOF
)
read -r kx ky <<<"$key"

start --web-port 0 --web-operate --web-token-file "$work/token"
case $url in http://127.0.0.1:*/) ;; *) fail "not bound to 127.0.0.1 by default: $url" ;; esac
python3 - "$url" "$token" "$kx" "$ky" <<'EOF'
import json, struct, sys, urllib.request, urllib.error
url, token, x, y = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
def get(path, method="GET", auth=None):
    request = urllib.request.Request(url + path, method=method)
    if auth is not None:
        request.add_header("Authorization", auth)
    try:
        with urllib.request.urlopen(request, timeout=5) as r:
            return r.status, r.read(), r.headers
    except urllib.error.HTTPError as e:
        return e.code, e.read(), e.headers
status, page, headers = get("")
assert status == 200 and b"/page.js" in page, (status, page[:100])
status, png, headers = get("frame.png")
assert status == 200 and headers["Content-Type"] == "image/png", status
assert png[:8] == b"\x89PNG\r\n\x1a\n", png[:8]
width, height = struct.unpack(">II", png[16:24])
assert (width, height) == (1280, 1024), (width, height)
press = f"press?x={x}&y={y}"  # shift key 2
for auth in (None, "Bearer wrong", "Bearer " + token[:-1]):
    status, body, _ = get(press, "POST", auth)
    assert status == 403, (auth, status)
status, body, _ = get(press, "POST", "Bearer " + token)
assert status == 200 and json.loads(body)["pressed"] is True, (status, body)
print("panel_web: page, picture and presses as they should be")
EOF
stop

# A name given by --web-host is taken; a foreign name resolving to the panel (DNS rebinding) is not.
start --web-port 0 --web-host panel-7.line
python3 - "$url" <<'EOF'
import http.client, sys, urllib.parse
address = urllib.parse.urlsplit(sys.argv[1])
def status(host):
    c = http.client.HTTPConnection(address.hostname, address.port, timeout=5)
    c.putrequest("GET", "/frame.png", skip_host=True)
    c.putheader("Host", host)
    c.endheaders()
    return c.getresponse().status
assert status(f"panel-7.line:{address.port}") == 200
assert status(f"rebind.example:{address.port}") == 421
print("panel_web: the hosts it answers to as given")
EOF
stop
grep -q "$token" "$work/out.txt" "$work/err.txt" && fail "the token was printed"
if [ -d "$work/project/log" ] && grep -rq "$token" "$work/project/log"; then fail "the token was logged"; fi

# Refused at start, before anything listens.
refused() {  # refused MESSAGE ARGS...
  local message=$1 status=0
  shift
  "$panel" --project "$work/project" "$@" >"$work/r.out" 2>"$work/r.err" || status=$?
  [ "$status" = 2 ] || fail "$* ended with $status, not 2"
  grep -q "$message" "$work/r.err" || fail "$*: no '$message' in $(cat "$work/r.err")"
}
refused "needs --web-token-file" --web-port 0 --web-operate
: >"$work/empty"
chmod 600 "$work/empty"
refused "holds no token" --web-port 0 --web-operate --web-token-file "$work/empty"
refused "cannot be read" --web-port 0 --web-operate --web-token-file "$work/none"
chmod 644 "$work/token"
refused "too open" --web-port 0 --web-operate --web-token-file "$work/token"
refused "takes an IP address" --web-port 0 --web-bind panel.example
echo "panel_web: ok"
