#!/usr/bin/env bash
# `doorkit nodes` beside a real pager on the sample board: the list shows the node and a
# live console socket (a plain listening Unix socket at DOORKIT_CONSOLE); with --follow the
# pager line comes within a second of the door writing status 29, the idle line when it
# ends, and SIGINT or SIGTERM end the tool cleanly. A door serving its own console: the
# PAGING line, with the reason, within a second of the caller's Enter.
set -euo pipefail
BUILD=$(cd "$BUILD" && pwd)
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
wait_for_line() {
  local file=$1 line=$2
  for _ in $(seq 100); do
    grep -qxF "$line" "$file" 2> /dev/null && return 0
    sleep 0.1
  done
  fail "no line '$line' in $file"
}

board="$work/board"
"$doorkit" init "$board" > /dev/null
export DOORKIT_CONSOLE="$work/node%n.sock"
python3 -c '
import os, socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
time.sleep(120)' "$work/node1.sock" &
pids+=($!)
for _ in $(seq 50); do [ -S "$work/node1.sock" ] && break; sleep 0.1; done

# The list: the board's one node, no status yet, its console answering.
[ "$("$doorkit" nodes --board "$board")" = "node 1: no status, console live" ] ||
  fail "list: $("$doorkit" nodes --board "$board")"
[ "$(KORVEX="$board" "$doorkit" nodes)" = "node 1: no status, console live" ] || fail "list from KORVEX"

"$doorkit" nodes --board "$board" --follow > "$work/follow.out" &
follow=$!
pids+=($follow)
wait_for_line "$work/follow.out" "node 1: no status, console live"

"$doorkit" build "$board/board.toml" > /dev/null
mkfifo "$work/keys"
KORVEX="$board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none timeout 30 "$pager" 1 \
  < /dev/null > /dev/null 2>&1 &
door=$!
pids+=($door)
exec 3> "$work/keys"
# The paging line within a second of status 29 in NODE.1.
python3 - "$board/NODE.1" "$work/follow.out" << 'PY' || fail "paging line"
import sys, time
node, out = sys.argv[1], sys.argv[2]
written = shown = None
deadline = time.monotonic() + 20
while time.monotonic() < deadline and (written is None or shown is None):
    now = time.monotonic()
    try:
        b = open(node, "rb").read()
        if written is None and len(b) == 106 and b[71] == 29:
            written = now
    except FileNotFoundError:
        pass
    if shown is None and "node 1: Ann Caller is in the pager\n" in open(out).read():
        shown = now
    time.sleep(0.01)
assert written is not None and shown is not None, (written, shown)
assert shown - written < 1.0, shown - written
PY
printf '\r' >&3  # an empty reason: the pager ends at once
exec 3>&-
wait "$door" || fail "pager ended with $?"
wait_for_line "$work/follow.out" "node 1: Ann Caller is idle"
kill -INT "$follow"
rc=0
wait "$follow" || rc=$?
[ "$rc" = 0 ] || fail "SIGINT: exit code $rc"
[ "$(cat "$work/follow.out")" = "node 1: no status, console live
node 1: Ann Caller is in the pager
node 1: Ann Caller is idle" ] || fail "follow output"
[ "$("$doorkit" nodes --board "$board")" = "node 1: idle, Ann Caller, console live" ] || fail "list after"

"$doorkit" nodes --board "$board" --follow > "$work/term.out" &
follow=$!
pids+=($follow)
wait_for_line "$work/term.out" "node 1: idle, Ann Caller, console live"
kill -TERM "$follow"
rc=0
wait "$follow" || rc=$?
[ "$rc" = 0 ] || fail "SIGTERM: exit code $rc"

# A door with its own console: the page's moment from the console's page event.
board2="$work/board2"
"$doorkit" init "$board2" > /dev/null
"$doorkit" build "$board2/board.toml" > /dev/null
export DOORKIT_CONSOLE="$work/door%n.sock"
"$doorkit" nodes --board "$board2" --follow > "$work/page.out" &
follow=$!
pids+=($follow)
wait_for_line "$work/page.out" "node 1: no status, no console"
mkfifo "$work/keys2"
KORVEX="$board2" DOORKIT_LOCAL="keys:$work/keys2" DOORKIT_SOUND=none timeout 30 "$pager" 1 \
  < /dev/null > /dev/null 2>&1 &
door=$!
pids+=($door)
exec 3> "$work/keys2"
wait_for_line "$work/page.out" "node 1: Ann Caller is in the pager"
[ "$("$doorkit" nodes --board "$board2")" = "node 1: in the pager, Ann Caller, console live" ] ||
  fail "list before the page: $("$doorkit" nodes --board "$board2")"
printf 'need help' >&3
sleep 0.5
python3 - "$work/page.out" << 'PY' 3>> "$work/keys2" || fail "PAGING line"
import os, sys, time
out = sys.argv[1]
os.write(3, b"\r")
entered = time.monotonic()
while time.monotonic() - entered < 5:
    if 'node 1: Ann Caller is PAGING "need help"\n' in open(out).read():
        break
    time.sleep(0.01)
shown = time.monotonic() - entered
assert shown < 1.0, shown
PY
[ "$("$doorkit" nodes --board "$board2")" = 'node 1: PAGING "need help", Ann Caller, console live' ] ||
  fail "list while paging: $("$doorkit" nodes --board "$board2")"
printf 'q' >&3  # a plain key stops the page
exec 3>&-
wait "$door" || fail "pager ended with $?"
wait_for_line "$work/page.out" "node 1: Ann Caller is idle"
kill -INT "$follow"
wait "$follow" || fail "follow ended with $?"
# The page's end comes on the console, the idle status in NODE.1: when the status is read
# first, the page is over by then and "in the pager" is not said between the two.
follow_out=$(grep -vxF -e 'node 1: Ann Caller is in the pager' "$work/page.out" | tr '\n' '|')
[ "$follow_out" = 'node 1: no status, no console|node 1: Ann Caller is PAGING "need help"|node 1: Ann Caller is idle|' ] &&
  [ "$(sed -n 2p "$work/page.out")" = 'node 1: Ann Caller is in the pager' ] &&
  [ "$(grep -c . "$work/page.out")" -le 5 ] || fail "page follow output: $(cat "$work/page.out")"

# No board to look at: one line and exit code 1.
rc=0
err=$(env -u KORVEX "$doorkit" nodes 2>&1 > /dev/null) || rc=$?
[ "$rc" = 1 ] && [ "$err" = "doorkit: nodes: no board: give --board DIR or set KORVEX" ] ||
  fail "no board: $rc $err"
echo "nodes_follow: all checks passed"
