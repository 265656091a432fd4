#!/usr/bin/env bash
# A DOOR32.SYS handle the board did not leave open is "descriptor N is not open" whatever
# N is, also a number the door takes for its own pipes and sockets (3 and up) and with a
# console socket; a handle open on something that is no caller's line is refused by what
# it is. Each refusal: exit 1, one line on standard error, NODE.1 untouched.
set -euo pipefail
BUILD=$(cd "$BUILD" && pwd)
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
board="$work/board"
"$doorkit" init "$board" > /dev/null
"$doorkit" build "$board/board.toml" > /dev/null
mkdir -m 700 "$work/run"
drop="$work/DOOR32.SYS"

# Runs the door with only descriptors 0..2 (python's close_fds), or with `extra` open on
# the regular file `plain` as descriptor 5; prints the exit code, then standard error.
run_door() {
  python3 - "$pager" "$@" << 'PY'
import os, subprocess, sys
pager, console, extra = sys.argv[1], sys.argv[2], sys.argv[3]
env = dict(os.environ, DOORKIT_SOUND="none", DOORKIT_LOCAL="none")
if console:
    env["DOORKIT_CONSOLE"] = console
keep = ()
if extra:
    fd = os.open(extra, os.O_RDONLY)
    os.dup2(fd, 5)
    keep = (5,)
p = subprocess.run([pager, "1"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE, close_fds=True, pass_fds=keep, timeout=20)
print(p.returncode)
sys.stdout.write(p.stderr.decode())
PY
}

export KORVEX="$board" DOORKIT_DROPFILE="$drop"
for console in "" "$work/run/console.%n"; do
  for n in 3 4 5 6 7 8 9 10; do
    printf '%s\r\n' 2 "$n" 38400 Board 1 "Ann Caller" ann 10 30 1 1 > "$drop"
    got=$(run_door "$console" "")
    want="1
pager: $drop line 2: descriptor $n is not open"
    [ "$got" = "$want" ] || fail "handle $n (console '${console:-none}'): $got"
    [ ! -e "$board/NODE.1" ] || fail "handle $n: NODE.1 written"
  done
done
echo plain > "$work/plain.txt"
printf '%s\r\n' 2 5 38400 Board 1 "Ann Caller" ann 10 30 1 1 > "$drop"
got=$(run_door "" "$work/plain.txt")
[ "$got" = "1
pager: $drop line 2: descriptor 5 is a regular file, not a socket, a terminal or a pipe" ] ||
  fail "a regular file as the handle: $got"
echo "drop_handles: all checks passed"
