#!/usr/bin/env bash
# What attached consoles cost the door, and a frozen one's effect on the caller's echo:
# CPU and wake-ups per second at the chat-reason prompt and while paging, and the echo
# time of 50 caller keys, with 0, 1 and 8 consoles attached and with one frozen.
#   bench/console_bench.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${BUILD:-$here/../build}}" && pwd)
pager="$build/pager/pager"
[ -x "$pager" ] || { echo "no $pager: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../tests/e2e/live_lib/board.sh"
make_board "$work/board" "$build/tools/doorkit/doorkit"
python3 "$here/lib/console_bench.py" "$pager" "$work/board" "$work"
