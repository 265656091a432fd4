#!/usr/bin/env bash
# What the whole door costs while it waits for a caller, and how soon a caller's key is
# echoed: CPU over 10 s of silence at the chat-reason prompt and in both chats, and the
# echo time of 50 keys, beside a spinning echo loop measured the same way.
#   bench/idle_bench.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${BUILD:-$here/../build}}" && pwd)
pager="$build/pager/pager"
[ -x "$pager" ] || { echo "no $pager: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../tests/e2e/live_lib/board.sh"
make_board "$work/board" "$build/tools/doorkit/doorkit"
python3 "$here/lib/idle_bench.py" "$pager" "$work/board" "$work"
