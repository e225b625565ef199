#!/usr/bin/env bash
# qmv-panel --mqtt against a real broker (Debian's mosquitto, on a port of the test's own, with a
# user and password): the state and the three tables of the running shift arrive retained, match
# the schema in docs/ and the export's figures, and follow a sheet the simulator rewrites; with the
# broker killed the panel still draws and takes presses, and says so once in its log; with the
# broker back it publishes the newest tables again; ended, it says "offline". Over TLS it publishes
# to a broker whose certificate --mqtt-ca vouches for and names the host, and to no other.
#   panel_mqtt.sh PANEL SIMULATE EXPORT PROJECT WORKDIR
set -euo pipefail
panel=$1 simulate=$2 export=$3 project=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
schema=$here/../../docs/mqtt-feed.schema.json
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
for tool in mosquitto mosquitto_sub mosquitto_passwd python3; do
  command -v $tool >/dev/null || [ -x /usr/sbin/$tool ] ||
    { echo "$tool is not installed (apt-get install mosquitto mosquitto-clients): skipped"; exit 77; }
done
PATH=$PATH:/usr/sbin
fail() { echo "panel_mqtt: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
p=$work/project
cp -r "$project" "$p"
rm -f "$p/drive_c/TovinPresets.ini"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
password=pw-$RANDOM-$RANDOM-mqtt
mosquitto_passwd -b -c "$work/passwords" panel "$password" 2>/dev/null
printf 'panel\n%s\n' "$password" >"$work/credentials"
chmod 600 "$work/credentials"
token=tok-$RANDOM-$RANDOM
printf '%s\n' "$token" >"$work/token"
chmod 600 "$work/token"
# Started as root (CI), mosquitto drops to the user mosquitto, who may not reach the build folder
# (a clone under /root): the test's own broker stays the user that started it.
brokerUser=
[ "$(id -u)" -eq 0 ] && brokerUser="user root"
cat >"$work/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous false
password_file $work/passwords
persistence false
$brokerUser
CONF

broker= pid=
startBroker() {
  mosquitto -c "$work/mosquitto.conf" >>"$work/broker.log" 2>&1 &
  broker=$!
  for _ in $(seq 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the broker does not listen: $(cat "$work/broker.log")"
}
stop() {
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  [ -z "$broker" ] || { kill "$broker" 2>/dev/null || true; wait "$broker" 2>/dev/null || true; }
}
trap stop EXIT

# retained TOPIC FILE: the message the broker holds for TOPIC (empty when none).
retained() {
  mosquitto_sub -h 127.0.0.1 -p "$port" -u panel -P "$password" -t "$1" -C 1 -W 2 >"$2" 2>/dev/null || : >"$2"
}
# caughtUp MODE SECONDS: the retained table of MODE comes to be what the export writes now.
caughtUp() {
  local mode=$1 name=(alarms warnings rejects)
  "$export" --project "$p" --shift 1 --mode "$mode" --csv "$work/export$mode.csv" >/dev/null
  for _ in $(seq "$2"); do
    retained "test/qmv/M1/${name[mode - 1]}" "$work/table$mode.json"
    [ -s "$work/table$mode.json" ] &&
      python3 "$here/feed_check.py" compare "$work/table$mode.json" "$work/export$mode.csv" 2>"$work/compare.txt" &&
      return 0
    sleep 0.5
  done
  fail "the ${name[mode - 1]} table is not the export's: $(cat "$work/compare.txt")"
}
state() {
  retained test/qmv/M1/state "$work/state"
  [ "$(cat "$work/state")" = "$1" ] || fail "the state is '$(cat "$work/state")', not $1"
}

startBroker
"$panel" --project "$p" --no-history --mqtt "mqtt://127.0.0.1:$port" --mqtt-topic test/qmv \
  --mqtt-credentials "$work/credentials" --web-port 0 --web-operate --web-token-file "$work/token" \
  >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
for _ in $(seq 100); do
  url=$(sed -n 's/^web \(http:[^ ]*\).*/\1/p' "$work/out.txt")
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the panel ended: $(cat "$work/err.txt")"
  sleep 0.1
done
[ -n "$url" ] || fail "the panel printed no address"

# The state and every table, as the schema says and with the export's figures.
for mode in 1 2 3; do caughtUp $mode 40; done
state online
python3 "$here/feed_check.py" validate "$schema" "$work"/table?.json || fail "a message does not match the schema"
cp "$work/table1.json" "$work/before.json"

# A sheet rewritten by the line: the new figures follow.
"$simulate" --project "$p" --cycles 3 --interval 0.1 >/dev/null
caughtUp 1 20
cmp -s "$work/before.json" "$work/table1.json" && fail "the alarms did not change with the sheet"
echo "panel_mqtt: the tables arrive and follow the sheets"

# The broker gone: the panel draws and takes presses at once, tells it once, and goes on trying.
kill -KILL "$broker"
wait "$broker" 2>/dev/null || true
broker=
"$simulate" --project "$p" --cycles 3 --interval 0.1 >/dev/null
sleep 4
python3 - "$url" "$token" <<'PY'
import sys, time, urllib.request
url, token = sys.argv[1], sys.argv[2]
for path, method in (("frame.png", "GET"), ("press?x=10&y=10", "POST")):
    request = urllib.request.Request(url + path, method=method)
    request.add_header("Authorization", "Bearer " + token)
    begun = time.monotonic()
    with urllib.request.urlopen(request, timeout=5) as r:
        assert r.status == 200, (path, r.status)
    took = time.monotonic() - begun
    assert took < 1.0, (path, took)
PY
kill -0 "$pid" 2>/dev/null || fail "the panel ended without its broker: $(cat "$work/err.txt")"
[ "$(grep -c 'mqtt: the broker' "$work/err.txt")" = 1 ] || fail "not one line for the broker gone: $(cat "$work/err.txt")"

# Back: the newest tables again (this broker kept nothing), and the state.
startBroker
for mode in 1 2 3; do caughtUp $mode 60; done
state online
grep -q 'mqtt: publishing to .* again' "$work/err.txt" || fail "no line for the broker back: $(cat "$work/err.txt")"
echo "panel_mqtt: the panel goes on without its broker and catches up"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the panel ended with $status: $(cat "$work/err.txt")"
state offline
if grep -rq "$password" "$work/out.txt" "$work/err.txt" "$p/log" 2>/dev/null; then fail "the password was shown"; fi

# TLS: the broker's certificate is checked against --mqtt-ca and must name the host.
if command -v openssl >/dev/null; then
  kill "$broker"
  wait "$broker" 2>/dev/null || true
  tls=$work/tls
  mkdir -p "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tls/ca.key" -out "$tls/ca.pem" -days 2 \
    -subj "/CN=qmv test CA" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout "$tls/server.key" -out "$tls/server.csr" -subj "/CN=localhost" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' >"$tls/names"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
    -out "$tls/server.pem" -days 2 -extfile "$tls/names" 2>/dev/null
  cat >"$work/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence false
$brokerUser
cafile $tls/ca.pem
certfile $tls/server.pem
keyfile $tls/server.key
CONF
  startBroker
  tlsRun() {  # tlsRun PREFIX HOST ARGS...: the panel for 4 s; its standard error in $tls/PREFIX.err
    local prefix=$1 host=$2
    shift 2
    "$panel" --project "$p" --no-history --mqtt "mqtts://$host:$port" --mqtt-topic "$prefix" "$@" \
      >/dev/null 2>"$tls/$prefix.err" &
    pid=$!
    sleep 4
    mosquitto_sub -h localhost -p "$port" --cafile "$tls/ca.pem" -t "$prefix/M1/alarms" -C 1 -W 2 \
      >"$tls/$prefix.json" 2>/dev/null || : >"$tls/$prefix.json"
    kill -TERM "$pid"
    wait "$pid" || fail "the panel on TLS ($prefix) ended with $?"
    pid=
  }
  tlsRun trusted localhost --mqtt-ca "$tls/ca.pem"
  python3 "$here/feed_check.py" validate "$schema" "$tls/trusted.json" || fail "no table over TLS"
  tlsRun unknown localhost
  [ -s "$tls/unknown.json" ] && fail "published to a broker whose certificate no CA vouches for"
  tlsRun misnamed 127.0.0.1 --mqtt-ca "$tls/ca.pem"
  [ -s "$tls/misnamed.json" ] && fail "published to a broker whose certificate names another host"
  grep -q "cannot be reached" "$tls/misnamed.err" || fail "the refused certificate was not told: $(cat "$tls/misnamed.err")"
  kill "$broker"
  wait "$broker" 2>/dev/null || true
  broker=
  echo "panel_mqtt: TLS with the broker's certificate checked"
else
  echo "panel_mqtt: openssl is not installed: TLS not tried"
fi

# Refused at start, before anything is made.
refused() {  # refused MESSAGE ARGS...
  local message=$1 status=0
  shift
  "$panel" --project "$p" "$@" >"$work/r.out" 2>"$work/r.err" || status=$?
  [ "$status" = 2 ] || fail "$* ended with $status, not 2"
  grep -q "$message" "$work/r.err" || fail "$*: no '$message' in $(cat "$work/r.err")"
}
chmod 644 "$work/credentials"
refused "too open" --mqtt "mqtt://127.0.0.1:$port" --mqtt-credentials "$work/credentials"
refused "takes mqtt://" --mqtt "http://127.0.0.1:$port"
refused "go with --mqtt" --mqtt-topic x
refused "mqtts://" --mqtt "mqtt://127.0.0.1:$port" --mqtt-ca "$work/token"
refused "not --snapshot" --mqtt "mqtt://127.0.0.1:$port" --snapshot "$work/x.png"
echo "panel_mqtt: ok"
