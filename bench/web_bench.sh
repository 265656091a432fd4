#!/usr/bin/env bash
# What `doorkit web` costs and how fast it passes things on: NODE.n's change to the node
# list in a browser and a screen change to a browser watching the node (median and p95),
# the server's wake-ups per second idle (none, and 20 browsers connected), its CPU with 20
# browsers on one paging node (lib/web_bench.cjs, the browsers as WebSocket clients, the
# door played by the script), and a real door's echo to its caller with and without 20
# browsers on it (lib/web_echo.py).
#   bench/web_bench.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${BUILD:-$here/../build}}" && pwd)
pager="$build/pager/pager"
doorkit="$build/tools/doorkit/doorkit"
[ -x "$doorkit" ] || { echo "no $doorkit: build first" >&2; exit 1; }
[ -d "$here/../tools/doorkit/web/node_modules/ws" ] || { echo "run scripts/install-deps first" >&2; exit 1; }
work=$(mktemp -d)
web_pid=
trap '[ -n "$web_pid" ] && kill "$web_pid"; rm -rf "$work"' EXIT
. "$here/../tests/e2e/live_lib/board.sh"
make_board "$work/board" "$doorkit"
rm -f "$work/board/NODE.1"
mkdir -m 700 "$work/run"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
DOORKIT_CONSOLE="$work/run/console.%n" "$doorkit" web --board "$work/board" \
  --listen "127.0.0.1:$port" --token-file "$work/token" > "$work/web.out" 2>&1 &
web_pid=$!
for _ in $(seq 100); do [ -s "$work/web.out" ] && break; sleep 0.05; done
base="http://127.0.0.1:$port"
node "$here/lib/web_bench.cjs" "$base" "$(cat "$work/token")" "$work/board/NODE.1" \
  "$work/run/console.1" "$web_pid"
python3 "$here/lib/web_echo.py" "$pager" "$work/board" "$work" "$work/run/console.%n" "$base" \
  "$(cat "$work/token")"
