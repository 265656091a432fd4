#!/usr/bin/env bash
# The echo of a caller's key on this build's door beside other door programs (an older
# build, say), in the same run, in turns: the figure for "the echo is unchanged".
#   bench/echo_compare.sh BUILD_DIR OTHER_PAGER [ROUNDS [MORE_PAGERS...]]
# A program `c-poll` is the plain C server that blocks in poll(2) and echoes what comes
# (bench/ref/echo_poll_block.c): the reference for what the door adds to a key. The last
# program named is the one the others are given against.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
other=${2:?the other door program}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../tests/e2e/live_lib/board.sh"
make_board "$work/board" "$build/tools/doorkit/doorkit" >/dev/null
rounds=${3:-4}
programs=("$build/pager/pager")
for p in "$other" "${@:4}"; do
  if [ "$p" = c-poll ]; then
    [ -x "$work/echo_poll_block" ] || cc -O2 -o "$work/echo_poll_block" "$here/ref/echo_poll_block.c"
    p=$work/echo_poll_block
  fi
  programs+=("$p")
done
python3 "$here/lib/echo_compare.py" "$work/board" "$work" "$rounds" "${programs[@]}"
