#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a temporary folder, on a Unix socket there and on
# 127.0.0.1 with a free port; its address goes to STATE/url, the superuser's password (for the
# tests of a password over TCP) to STATE/password.
#   pg_server.sh start STATE | stop STATE
#   pg_server.sh halt STATE | resume STATE   (the server stopped, its data kept; started again on
#                                              the same port)
# Without PostgreSQL installed, start says so and writes no address: the tests on it skip. As root
# (CI) the server runs as the unprivileged postgres user, as PostgreSQL refuses root.
set -euo pipefail
command=$1
state=$2
stop() {
  [ -f "$state/folder" ] || return 0
  local folder
  folder=$(cat "$state/folder")
  if [ -f "$folder/data/postmaster.pid" ]; then
    $as "$bin/pg_ctl" stop -D "$folder/data" -m immediate -w >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  rm -f "$state/folder" "$state/url" "$state/password"
}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
as=""
if [ "$(id -u)" -eq 0 ]; then
  as="runuser -u postgres --"
fi
mkdir -p "$state"
case $command in
  stop)
    stop
    exit 0
    ;;
  halt)
    $as "$bin/pg_ctl" stop -D "$(cat "$state/folder")/data" -m fast -w >/dev/null
    exit 0
    ;;
  resume)
    folder=$(cat "$state/folder")
    port=$(sed 's/.*port=//' "$state/url")
    $as "$bin/pg_ctl" start -D "$folder/data" -l "$folder/server.log" -w -t 30 \
      -o "-k $folder -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" >/dev/null
    exit 0
    ;;
  start) ;;
  *)
    echo "pg_server.sh: start or stop, not $command" >&2
    exit 2
    ;;
esac
stop
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pg_server.sh: PostgreSQL is not installed (apt-get install postgresql): the tests on it skip"
  exit 0
fi
if [ -n "$as" ] && ! id postgres >/dev/null 2>&1; then
  echo "pg_server.sh: running as root, and there is no postgres user to run the server as: the tests on it skip"
  exit 0
fi
# Short, as the socket's path must be.
folder=$(mktemp -d /tmp/qmv-pg.XXXXXX)
echo "$folder" >"$state/folder"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$password" >"$folder/pw"
[ -z "$as" ] || chown -R postgres: "$folder"
$as "$bin/initdb" -D "$folder/data" -U qmv --pwfile="$folder/pw" --auth-local=trust --auth-host=scram-sha-256 \
  --no-sync -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 || {
  cat "$folder/initdb.log" >&2
  exit 1
}
rm -f "$folder/pw"
for attempt in 1 2 3 4 5; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  if $as "$bin/pg_ctl" start -D "$folder/data" -l "$folder/server.log" -w -t 30 \
    -o "-k $folder -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" >/dev/null; then
    printf '%s\n' "$password" >"$state/password"
    chmod 600 "$state/password"
    printf 'postgresql://qmv@/postgres?host=%s&port=%s\n' "$folder" "$port" >"$state/url"
    echo "pg_server.sh: PostgreSQL on $folder and 127.0.0.1:$port"
    exit 0
  fi
done
cat "$folder/server.log" >&2
exit 1
