#!/usr/bin/env bash
# N waiting doors at the chat-reason prompt, each with a caller on a socket and no local
# terminal, beside the same number of plain C programs that poll their socket every 50 ms
# and of C programs that block in poll(2) until a byte arrives, measured in the same run:
# total CPU, wake-ups per second per process, total proportional memory, echo of a key.
#   bench/scale_bench.sh [BUILD_DIR] [SECONDS] [N...]   (defaults: build, 20, 1 100 1000)
# DOORKIT_OTHER_PAGER=PATH adds a second door program (an older build, say) as a column.
# DOORKIT_ECHO_PAIRS=K then takes the echo in K turns with every program's N processes
# waiting side by side; DOORKIT_ECHOES sets the echoes of the columns (20).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${BUILD:-$here/../build}}" && pwd)
seconds=${2:-20}
shift $(($# > 2 ? 2 : $#))
counts=("${@:-1 100 1000}")
pager="$build/pager/pager"
[ -x "$pager" ] || { echo "no $pager: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../tests/e2e/live_lib/board.sh"
make_board "$work/board" "$build/tools/doorkit/doorkit" >/dev/null
cc -O2 -o "$work/echo_poll_loop" "$here/ref/echo_poll_loop.c"
cc -O2 -o "$work/echo_poll_block" "$here/ref/echo_poll_block.c"
programs=("door=$pager")
[ -n "${DOORKIT_OTHER_PAGER:-}" ] && programs+=("other door=$DOORKIT_OTHER_PAGER")
programs+=("C, 50 ms poll loop=$work/echo_poll_loop" "C, blocking poll=$work/echo_poll_block")
# shellcheck disable=SC2068
python3 "$here/lib/scale_bench.py" "$work" "$work/board" "$seconds" ${counts[@]} -- "${programs[@]}"
