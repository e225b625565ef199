#!/usr/bin/env bash
# The plant benchmark on a PostgreSQL server of its own (as the tests start theirs), stopped after.
#   plant_bench.sh QMV_PLANT_BENCH [STATE_DIR]
set -euo pipefail
bench=$1
state=${2:-$(mktemp -d)}
server="$(dirname "$0")/../tests/support/pg_server.sh"
trap 'bash "$server" stop "$state"' EXIT
bash "$server" start "$state"
[ -s "$state/url" ] || { echo "plant_bench: no PostgreSQL server: skipped"; exit 0; }
"$bench" "$(cat "$state/url")"
