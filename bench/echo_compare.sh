#!/usr/bin/env bash
# The echo of a caller's key on this build's door beside another door program (an older
# build, say), in the same run, in turns: the figure for "the echo is unchanged".
#   bench/echo_compare.sh BUILD_DIR OTHER_PAGER [ROUNDS]
# OTHER_PAGER `c-poll` is the plain C server that blocks in poll(2) and echoes what comes
# (bench/ref/echo_poll_block.c): the reference for what the door adds to a key.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
other=${2:?the other door program}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../tests/e2e/live_lib/board.sh"
make_board "$work/board" "$build/tools/doorkit/doorkit" >/dev/null
if [ "$other" = c-poll ]; then
  cc -O2 -o "$work/echo_poll_block" "$here/ref/echo_poll_block.c"
  other=$work/echo_poll_block
fi
python3 "$here/lib/echo_compare.py" "$work/board" "$work" "$build/pager/pager" "$other" "${3:-4}"
