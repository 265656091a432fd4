#!/usr/bin/env bash
# Door start-up as a whole program: the refusals (title, rule and message on the local
# screen, the message on standard error, exit code 1, nothing written), the other ways a
# start can end (settings and lines that cannot be had, no FOSSIL driver, a run-time
# error), each with its one line on standard error and its exit code, then a sample board from `doorkit init` that
# starts, writes NODE.1 with status 29 and ends normally with status 6.
set -euo pipefail
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2> /dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$doorkit" init "$work/board" > /dev/null || fail "doorkit init"
board="$work/board"
printf 'node status of the last caller' > "$board/NODE.1"
mkdir "$work/cwd" "$work/modem"

# A listing of every file under the board and the working directory, with its checksum.
snapshot() {
  (cd "$work" && find board modem cwd -type f -print0 | sort -z | xargs -0 sha1sum)
}

# Runs the pager as a board daemon would (no terminal, standard input closed) with the
# given environment settings and arguments: exits with CODE, leaves "pager: LINE" as the
# one line on standard error and nothing on standard output, and writes nothing.
ends() {
  local code=$1 line=$2
  shift 2
  local before rc=0
  before=$(snapshot)
  rm -f "$work/dump"
  (cd "$work/cwd" && setsid -w env -u KORVEX DOORKIT_LOCAL=none DOORKIT_SOUND=none \
    DOORKIT_SCREEN_DUMP="$work/dump" "$@" <&- > "$work/out" 2> "$work/err") || rc=$?
  [ "$rc" = "$code" ] || fail "'$line': exit code $rc"
  [ "$(cat "$work/err")" = "pager: $line" ] || fail "'$line': standard error: $(cat "$work/err")"
  [ "$(wc -l < "$work/err")" = 1 ] || fail "'$line': more than one line on standard error"
  [ ! -s "$work/out" ] || fail "'$line': standard output: $(cat "$work/out")"
  [ "$(snapshot)" = "$before" ] || fail "'$line': files changed"
}

# A start-up refusal: exit code 1, the message on standard error and on screen row 3
# after the banner and the rule.
refused() {
  local message=$1
  shift
  ends 1 "$message" "$@"
  python3 - "$work/dump" "$message" << 'PY' || fail "'$message': screen"
import sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")
screen = rows[1:26]
banner = "Harbour UART doorkit Version 1.2 by M.Veld/Tidewater 2026"
assert len(banner) == 57
expect = [banner, "\u2500" * 76, "\u25a0 " + sys.argv[2]]
for i, line in enumerate(expect):
    assert screen[i] == line.ljust(80), (i + 1, screen[i])
assert all(r.strip() == "" for r in screen[3:]), "more on the screen"
PY
}

refused "Set enviromentstring (e.g. SET KORVEX=C:\\KORVEX)" "$pager" 1
refused "Set enviromentstring (e.g. SET KORVEX=C:\\KORVEX)" KORVEX= "$pager" 1
for node in "" 0 226 257 one; do
  refused "Nodenumber expected on Commandline [1-225]" KORVEX="$board" "$pager" $node
done
refused "$work/cwd\\CONFIG.1 does not exist!" KORVEX="$work/cwd" "$pager" 1
refused "$board\\CONFIG.2 does not exist!" KORVEX="$board\\" "$pager" 2
mv "$board/KORDOOR.1" "$work/KORDOOR.1"
refused "$board\\KORDOOR.1 does not exist!" KORVEX="$board" "$pager" 1
mv "$work/KORDOOR.1" "$board/KORDOOR.1"
cmp -s "$board/NODE.1" <(printf 'node status of the last caller') || fail "NODE.1 touched"

# A node with a modem (the kit's UART driver on COM1): a caller's line it cannot have is a
# refusal too, not a run that ends at once as a lost carrier.
modem="$work/modem"
"$doorkit" init "$modem" > /dev/null || fail "doorkit init (modem)"
sed -i 's/^port_speed = 0\b/port_speed = 38400/' "$modem/board.toml"
"$doorkit" build "$modem/board.toml" > /dev/null || fail "doorkit build (modem)"
refused "No line attached to COM1 (set DOORKIT_COM1)" KORVEX="$modem" "$pager" 1
refused "No line attached to COM1 (set DOORKIT_COM1)" KORVEX="$modem" DOORKIT_COM1=none "$pager" 1
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ends 1 "DOORKIT_COM1: cannot connect to 127.0.0.1:$closed_port: Connection refused" \
  KORVEX="$modem" DOORKIT_COM1="tcp:127.0.0.1:$closed_port" "$pager" 1
ends 1 "DOORKIT_COM1: \"serial\" is not none, stdio, fd:N, tcp:HOST:PORT or a terminal device" \
  KORVEX="$modem" DOORKIT_COM1=serial "$pager" 1
ends 1 "DOORKIT_COM1: standard input or output is not open" KORVEX="$modem" DOORKIT_COM1=stdio "$pager" 1
ends 1 "DOORKIT_COM1: descriptor 0 is not open" KORVEX="$modem" DOORKIT_COM1=fd:0 "$pager" 1
ends 1 "DOORKIT_ROWS: \"43\" is not 25 or 50" KORVEX="$modem" DOORKIT_ROWS=43 "$pager" 1
# The FOSSIL path with no driver resident, on a line of its own (the caller sees nothing).
sed -i 's/^driver_kind = .*/driver_kind = 1/' "$modem/board.toml"
"$doorkit" build "$modem/board.toml" > /dev/null || fail "doorkit build (fossil)"
exec 4> "$work/fossil.wire"
ends 1 "Fossil driver is not loaded." KORVEX="$modem" DOORKIT_COM1=fd:4 DOORKIT_FOSSIL=0 "$pager" 1
exec 4>&-
[ ! -s "$work/fossil.wire" ] || fail "the caller got bytes from a door without its driver"
# A capture file that cannot be created is a run-time error with DOS's number as the code.
sed -i 's/^driver_kind = .*/driver_kind = 2/; s/^port_speed = .*/port_speed = 0/; s/^capture_on = .*/capture_on = true/' \
  "$modem/board.toml"
sed -i "s|^capture_dir = .*|capture_dir = \"$work/gone\"|" "$modem/board.toml"
"$doorkit" build "$modem/board.toml" > /dev/null || fail "doorkit build (capture)"
ends 3 "Runtime error 3: Path not found ($work/gone\\KORCAP.1)" KORVEX="$modem" "$pager" 1

# The sample board starts: the pager waits at its prompt with node status 29.
"$doorkit" build "$board/board.toml" > /dev/null || fail "doorkit build"
mkfifo "$work/keys"
(cd "$work/cwd" && KORVEX="$board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none \
  DOORKIT_SCREEN_DUMP="$work/run.dump" timeout 30 "$pager" 1 < /dev/null > /dev/null 2>&1;
  echo $? > "$work/rc") &
pid=$!
exec 3> "$work/keys"
for _ in $(seq 100); do
  [ "$(stat -c %s "$board/NODE.1")" = 106 ] && break
  sleep 0.1
done
[ "$(stat -c %s "$board/NODE.1")" = 106 ] || fail "NODE.1 not written"
shown=$("$doorkit" show "$board/NODE.1")
expect_field() {
  echo "$shown" | grep -Eq "^ +$1 $2 +$3\$" || fail "NODE.1 $2: $(echo "$shown" | grep " $2 ")"
}
expect_field 0 user_name '"Ann Caller"'
expect_field 31 user_location '"Port Ellis"'
expect_field 66 port_speed 0
expect_field 71 status 29
expect_field 72 text '""'
expect_field 93 seconds_left 3600
expect_field 101 conference 0
python3 - "$board/NODE.1" << 'PY' || fail "NODE.1 bytes"
import struct, sys
b = open(sys.argv[1], "rb").read()
assert len(b) == 106
assert b[0] == 10 and b[1:11] == b"Ann Caller" and b[11:31] == bytes(20)
assert b[71] == 29
assert struct.unpack_from("<i", b, 93)[0] == 3600
PY

# An empty reason ends the pager normally: status 6, exit code 0, the port left alone.
printf '\r' >&3
exec 3>&-
wait "$pid"
pid=
[ "$(cat "$work/rc")" = 0 ] || fail "pager ended with $(cat "$work/rc")"
"$doorkit" show "$board/NODE.1" | grep -Eq '^ +71 status +6$' || fail "status 6 not written"
grep -q 'tYPE MORE tHEN NOthING!!' "$work/run.dump" || fail "pager screen"
[ -z "$(ls "$work/cwd")" ] || fail "files in the working directory: $(ls "$work/cwd")"
# The tool refuses what it cannot build or show, naming the key, with exit code 1.
printf '[config]\nstart_page = 300\n' > "$work/bad.toml"
rc=0
err=$("$doorkit" build "$work/bad.toml" 2>&1 > /dev/null) || rc=$?
[ "$rc" = 1 ] || fail "bad board.toml: exit code $rc"
[ "$err" = "doorkit: $work/bad.toml:2: config.start_page: must lie in 0..255" ] || fail "error: $err"
rc=0
"$doorkit" show "$board/STRS1.1" > /dev/null 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "show of a string table: exit code $rc"
# A command line it cannot take is a usage error: exit code 2, as Linux programs have it.
rc=0
"$doorkit" frobnicate > /dev/null 2>&1 || rc=$?
[ "$rc" = 2 ] || fail "unknown command: exit code $rc"
echo "startup e2e ok"
