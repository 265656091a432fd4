#!/usr/bin/env bash
# The pager started from a drop file, the way each kind of board of today starts a door.
#  1. DOOR32.SYS with link type 2 and the caller's socket inherited (the caller Debian's
#     telnet under expect), given with --dropfile and no node on the command line;
#  2. DOOR.SYS (LF line ends) on a board that runs doors on stdio, with no caller record;
#  3. DORINFO1.DEF naming COM0: a local node, the sysop typing;
#  4. a socket unit with Accept=yes: contrib/systemd's node picker on each connection's
#     descriptor, two callers on two nodes at once and a third turned away; and the same
#     picker under inetd, the connection on its standard input and output.
# Each starts the installed door and goes through the title, a reason and the page: the caller's exact bytes, NODE.n
# and the exit code. Then bad drop files, started with no terminal and standard input
# closed: one line on standard error, exit 1, nothing written; and files that are
# accepted as they are (LF line ends, a name longer than the record holds).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
check="python3 $here/lib/pager_check.py"
boards="python3 $here/lib/boards.py"
work=$(mktemp -d)
# The door as a board runs it: installed, under the name it is installed as.
cmake --build "$BUILD" --target sample_board > /dev/null
cmake --install "$BUILD" --prefix "$work/inst" > /dev/null
pager="$work/inst/bin/sysop-pager"
doorkit="$work/inst/bin/doorkit"
[ -n "${KEEP:-}" ] && echo "boards: keeping $work" >&2
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  [ -n "${KEEP:-}" ] || rm -rf "$work" 2> /dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

board="$work/board"
"$doorkit" init "$board" > /dev/null
"$doorkit" build "$board/board.toml" > /dev/null
sed 's/^node = 1$/node = 2/' "$board/board.toml" > "$board/board2.toml"
"$doorkit" build "$board/board2.toml" > /dev/null
sysop=$(sed -n 's/^sysop_name = "\(.*\)"/\1/p' "$board/board.toml")
[ -f "$board/CONFIG.2" ] || fail "no CONFIG.2"

node_status() { od -An -tu1 -j71 -N1 "$board/NODE.$1" 2> /dev/null | tr -d ' '; }
node_name() { "$doorkit" show "$board/NODE.$1" | sed -n 's/^ *0 user_name *"\(.*\)"$/\1/p'; }
record_sum() { sha1sum "$board/KORDOOR.1" | cut -d' ' -f1; }
# Waits for a file to be there (the caller's marks are empty files; the rest are written
# whole before they are there).
wait_file() {
  for _ in $(seq 400); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  fail "$1 never came"
}
tones() { grep -c ' on ' "$1" || true; }
# Waits for NODE.n to hold a status: the door writes it at its first wait, a moment after the
# prompt reaches the caller.
wait_status() {
  for _ in $(seq 200); do
    [ "$(node_status "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# A caller on telnet under expect: at the prompt NODE.n must say 29; the caller then goes on.
telnet_call() {
  local name=$1 port=$2 node=$3 reason=$4
  expect "$here/lib/pager_caller.exp" "$port" "$work/$name.raw" answer "$reason" &
  pids+=($!)
  wait_file "$work/$name.raw.prompt"
  wait_status "$node" 29 || fail "$name: NODE.$node holds $(node_status "$node") at the prompt"
}

# 1. DOOR32.SYS, link type 2: the board hands over the caller's socket.
record_before=$(record_sum)
$boards door32 "$work" door32 1 -- env KORVEX="$board" DOORKIT_LOCAL=none \
  DOORKIT_SOUND="log:$work/door32.log" DOORKIT_SCREEN_DUMP="$work/door32.dump" "$pager" &
board_pid=$!
pids+=($board_pid)
wait_file "$work/door32.port"
telnet_call door32 "$(cat "$work/door32.port")" 1 "my modem is on fire"
caller_pid=${pids[-1]}
touch "$work/door32.raw.go"
wait "$caller_pid" || fail "door32: the caller's session failed"
wait "$board_pid" || fail "door32: the board failed"
[ "$(cat "$work/door32.rc")" = 0 ] || fail "door32: exit code $(cat "$work/door32.rc")"
$check caller "$work/door32.raw" "$sysop" "my modem is on fire" full || fail "door32: the caller's bytes"
[ "$(node_status 1)" = 6 ] || fail "door32: NODE.1 holds $(node_status 1) at the end"
[ "$(node_name 1)" = "Dora Dropfile" ] || fail "door32: NODE.1 names $(node_name 1)"
[ "$(tones "$work/door32.log")" = 48 ] || fail "door32: $(tones "$work/door32.log") tones"
sed -n 10p "$work/door32.dump" | grep -qF "ChAt REASON: my modem is on fire" ||
  fail "door32: the reason is not on the sysop's screen"
[ "$(record_sum)" = "$record_before" ] || fail "door32: the caller record was written"

# 2. DOOR.SYS on stdio, with LF line ends and no caller record on the board.
mv "$board/KORDOOR.1" "$work/KORDOOR.1.away"
mkdir "$work/stdio"
for n in $(seq 52); do
  case $n in
    1) echo "COM1:" ;; 2) echo 38400 ;; 4) echo 1 ;; 10) echo "Stan Stdio" ;;
    11) echo "Port Ellis" ;; 15) echo 30 ;; 19) echo 20 ;; 20) echo GR ;; 21) echo 24 ;;
    *) echo ;;
  esac
done > "$work/stdio/door.sys"
$boards stdio "$work" stdio "print the logs" -- env KORVEX="$board" DOORKIT_COM1=stdio \
  DOORKIT_DROPFILE="$work/stdio/door.sys" DOORKIT_LOCAL=none DOORKIT_SOUND=none "$pager" 1 &
board_pid=$!
pids+=($board_pid)
wait_file "$work/stdio.raw.prompt"
wait_status 1 29 || fail "stdio: NODE.1 holds $(node_status 1) at the prompt"
touch "$work/stdio.raw.go"
wait "$board_pid" || fail "stdio: the board failed"
[ "$(cat "$work/stdio.rc")" = 0 ] || fail "stdio: exit code $(cat "$work/stdio.rc")"
$check caller "$work/stdio.raw" "$sysop" "print the logs" full || fail "stdio: the caller's bytes"
[ "$(node_status 1)" = 6 ] || fail "stdio: NODE.1 holds $(node_status 1) at the end"
[ "$(node_name 1)" = "Stan Stdio" ] || fail "stdio: NODE.1 names $(node_name 1)"
[ ! -e "$board/KORDOOR.1" ] || fail "stdio: a caller record was written"
mv "$work/KORDOOR.1.away" "$board/KORDOOR.1"

# 3. DORINFO1.DEF on COM0: a local node. The sysop types the reason; nothing goes out on
# the caller's side even with a line set up for COM1.
mkdir "$work/local"
printf '%s\r\n' "Harbour Light" SAM KEEL COM0 "0 BAUD,N,8,1" 0 LOCAL SYSOP "Port Ellis" 1 \
  100 60 0 > "$work/local/DORINFO1.DEF"
mkfifo "$work/local.keys"
(KORVEX="$board" DOORKIT_DROPFILE="$work/local/dorinfo1.def" DOORKIT_COM1=stdio \
  DOORKIT_LOCAL="keys:$work/local.keys" DOORKIT_SOUND="log:$work/local.log" \
  DOORKIT_SCREEN_DUMP="$work/local.dump" timeout 60 "$pager" 1 < /dev/null \
  > "$work/local.out" 2> "$work/local.err"; echo $? > "$work/local.rc.tmp"
  mv "$work/local.rc.tmp" "$work/local.rc") &
pids+=($!)
exec 3> "$work/local.keys"
wait_status 1 29 || fail "local: NODE.1 holds $(node_status 1) at the prompt"
printf 'from the console\r' >&3
wait_file "$work/local.rc"
exec 3>&-
[ "$(cat "$work/local.rc")" = 0 ] || fail "local: exit code $(cat "$work/local.rc"): $(cat "$work/local.err")"
[ ! -s "$work/local.out" ] || fail "local: bytes went to the caller's side"
[ "$(node_status 1)" = 6 ] || fail "local: NODE.1 holds $(node_status 1) at the end"
[ "$(node_name 1)" = "LOCAL SYSOP" ] || fail "local: NODE.1 names $(node_name 1)"
[ "$(tones "$work/local.log")" = 48 ] || fail "local: $(tones "$work/local.log") tones"
sed -n 10p "$work/local.dump" | grep -qF "ChAt REASON: from the console" ||
  fail "local: the reason is not on the sysop's screen"

# 4. Socket activation: each connection's socket on descriptor 3, a node of its own.
$boards systemd "$work" unit 3 -- env KORVEX="$board" DOORKIT_DOOR="$pager" DOORKIT_NODES=2 \
  DOORKIT_CALLS="$work/calls" DOORKIT_CALLER="Telnet Guest" DOORKIT_LOCAL=none \
  DOORKIT_SOUND=none "$root/contrib/systemd/doorkit-telnet-node" 2> "$work/unit.err" &
board_pid=$!
pids+=($board_pid)
wait_file "$work/unit.port"
port=$(cat "$work/unit.port")
telnet_call unit1 "$port" 1 "first line"
first=${pids[-1]}
telnet_call unit2 "$port" 2 "second line"
second=${pids[-1]}
timeout 20 socat -u "TCP:127.0.0.1:$port" - > "$work/busy.raw" || fail "unit: the third call"
cmp -s "$work/busy.raw" <(printf 'All lines are busy. Please call again later.\r\n') ||
  fail "unit: the third caller got '$(cat -v "$work/busy.raw")'"
touch "$work/unit1.raw.go" "$work/unit2.raw.go"
wait "$first" || fail "unit: the first caller's session failed"
wait "$second" || fail "unit: the second caller's session failed"
wait "$board_pid" || fail "unit: the socket unit failed"
[ "$(cat "$work/unit.rc" | tr '\n' ' ')" = "0 0 1 " ] || fail "unit: exit codes $(cat "$work/unit.rc")"
[ "$(cat "$work/unit.err")" = "doorkit-telnet-node: all 2 nodes are busy; call from 127.0.0.1 turned away" ] ||
  fail "unit: the journal holds '$(cat "$work/unit.err")'"
$check caller "$work/unit1.raw" "$sysop" "first line" full || fail "unit: the first caller's bytes"
$check caller "$work/unit2.raw" "$sysop" "second line" full || fail "unit: the second caller's bytes"
for n in 1 2; do
  [ "$(node_status $n)" = 6 ] || fail "unit: NODE.$n holds $(node_status $n) at the end"
  [ "$(node_name $n)" = "Telnet Guest" ] || fail "unit: NODE.$n names $(node_name $n)"
done

# 4b. inetd: the connection is the node picker's standard input and output (socat execs
# it on the socket, as inetd does); the door's lines for the sysop go to the calls log.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
env KORVEX="$board" DOORKIT_DOOR="$pager" DOORKIT_NODES=2 DOORKIT_CALLS="$work/inetd" \
  DOORKIT_CALLER="Inetd Guest" DOORKIT_LOCAL=none DOORKIT_SOUND=none \
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" \
  "EXEC:$root/contrib/systemd/doorkit-telnet-node,nofork" &
inetd_pid=$!
pids+=($inetd_pid)
for _ in $(seq 200); do
  grep -qi ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp && break
  sleep 0.05
done
telnet_call inetd "$port" 1 "inetd works"
touch "$work/inetd.raw.go"
wait "${pids[-1]}" || fail "inetd: the caller's session failed"
rc=0
wait "$inetd_pid" || rc=$?
[ "$rc" = 0 ] || fail "inetd: exit code $rc"
$check caller "$work/inetd.raw" "$sysop" "inetd works" full || fail "inetd: the caller's bytes"
[ "$(node_status 1)" = 6 ] || fail "inetd: NODE.1 holds $(node_status 1) at the end"
[ "$(node_name 1)" = "Inetd Guest" ] || fail "inetd: NODE.1 names $(node_name 1)"
[ -e "$work/inetd/doorkit-telnet.log" ] && [ ! -s "$work/inetd/doorkit-telnet.log" ] ||
  fail "inetd: the log holds '$(cat "$work/inetd/doorkit-telnet.log" 2> /dev/null)'"
# Every node taken: inetd gives no address, and the log names none.
for n in 1 2; do
  flock "$work/inetd/node$n.lock" sleep 20 &
  pids+=($!)
done
for n in 1 2; do  # both locks held before the call comes
  for _ in $(seq 200); do flock -n "$work/inetd/node$n.lock" true || break; sleep 0.05; done
done
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
env KORVEX="$board" DOORKIT_DOOR="$pager" DOORKIT_NODES=2 DOORKIT_CALLS="$work/inetd" \
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" \
  "EXEC:$root/contrib/systemd/doorkit-telnet-node,nofork" &
inetd_pid=$!
pids+=($inetd_pid)
for _ in $(seq 200); do
  grep -qi ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp && break
  sleep 0.05
done
timeout 20 socat -u "TCP:127.0.0.1:$port" - > "$work/inetd-busy.raw" || fail "inetd: the busy call"
wait "$inetd_pid" || true
[ "$(cat "$work/inetd/doorkit-telnet.log")" = "doorkit-telnet-node: all 2 nodes are busy; a call turned away" ] ||
  fail "inetd busy: the log holds '$(cat "$work/inetd/doorkit-telnet.log")'"

# 5. Bad drop files, with no terminal and standard input closed.
snapshot() { (cd "$work" && find board drops -type f -print0 | sort -z | xargs -0 sha1sum); }
mkdir "$work/drops"
door32() { printf '%s\r\n' "$@" > "$work/drops/DOOR32.SYS"; }
refused() {
  local want=$1 rc=0
  shift
  local before
  before=$(snapshot)
  setsid -w env KORVEX="$board" DOORKIT_DROPFILE="$work/drops/DOOR32.SYS" DOORKIT_SOUND=none \
    "$@" 0<&- 9<&- > "$work/refused.out" 2> "$work/refused.err" || rc=$?
  [ "$rc" = 1 ] || fail "'$want': exit code $rc"
  [ "$(cat "$work/refused.err")" = "sysop-pager: $want" ] || fail "'$want': stderr '$(cat "$work/refused.err")'"
  [ ! -s "$work/refused.out" ] || fail "'$want': something on standard output"
  [ "$(snapshot)" = "$before" ] || fail "'$want': files changed"
}
drop="$work/drops/DOOR32.SYS"
refused "$drop: cannot be read: File not found" "$pager" 1
door32
: > "$drop"
refused "$drop line 1: missing: a DOOR32.SYS has 11 lines, this one has 0" "$pager" 1
door32 0 0 0 Board 1 "Ann Caller" ann 10 30 1
refused "$drop line 11: missing: a DOOR32.SYS has 11 lines, this one has 10" "$pager" 1
door32 0 0 0 Board 1 "Ann Caller" ann 10 "half an hour" 1 1
refused "$drop line 9: time left is not a number: \"half an hour\"" "$pager" 1
door32 2 9 38400 Board 1 "Ann Caller" ann 10 30 1 1
refused "$drop line 2: descriptor 9 is not open" "$pager" 1
door32 0 0 0 Board 1 "Ann Caller" ann 10 30 1 1
refused "$drop line 11: node 1 does not agree with node 2 on the command line" "$pager" 2
door32 0 0 0 Board 1 "Ann Caller" ann 70000 30 1 1
refused "$drop line 8: security level 70000 is out of range 0..255" "$pager" 1
door32 0 0 0 Board 1 "Ann Caller" ann 10 2147483648 1 1
refused "$drop line 9: time left 2147483648 is out of range 0..35791394 minutes" "$pager" 1
door32 0 0 0 Board 1 "Ann Caller" ann -5 30 1 1
refused "$drop line 8: security level -5 is negative" "$pager" 1

# Accepted: LF line ends, and a name longer than the record holds, cut to its 30.
# The file is given as --dropfile=PATH; the sysop's keys stop the page at once.
accepted() {
  local want_name=$1 rc=0
  printf 'hi\rx' > "$work/keys"
  setsid -w env KORVEX="$board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none \
    timeout 30 "$pager" --dropfile="$drop" 1 < /dev/null > /dev/null 2> "$work/accepted.err" || rc=$?
  [ "$rc" = 0 ] || fail "accepted '$want_name': exit code $rc: $(cat "$work/accepted.err")"
  [ "$(node_name 1)" = "$want_name" ] || fail "accepted: NODE.1 names '$(node_name 1)'"
}
printf '%s\n' 0 0 0 Board 1 "Lena Linefeed" lena 10 30 1 1 > "$drop"
accepted "Lena Linefeed"
# A byte-order mark before the first line, and CR CR LF line ends, as some boards write.
printf '\357\273\277' > "$drop"
printf '%s\r\r\n' 0 0 0 Board 1 "Bom Crcrlf" bom 10 30 1 1 >> "$drop"
accepted "Bom Crcrlf"
record_before=$(record_sum)
door32 0 0 0 Board 1 "Maximilian Alexander Longname-Smith" max 10 30 1 1
accepted "Maximilian Alexander Longname-"
[ "$(record_sum)" = "$record_before" ] || fail "accepted: the caller record was written"
echo "boards: all checks passed"
