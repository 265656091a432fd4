#!/usr/bin/env bash
# The pager called by a real client: Debian's telnet under expect, through socat
# listening on a loopback port with the door on DOORKIT_COM1=stdio,telnet, as the README
# shows. The caller gets the title screen byte for byte in ANSI, the echo of the typed
# reason and the answers; the reason itself stays on the sysop's screen. A UTF-8 caller
# (,utf8) sees the cross as U+256B and stops the paging with a key. A caller who hangs up
# at the prompt or during the animation ends the door through the lost-carrier path. A
# caller whose client sends DEL for Backspace and CR LF for Enter corrects a typo and is
# paged through all 48 frames, on a telnet line and on a UTF-8 line without telnet.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
check="python3 $here/lib/pager_check.py"
work=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "pager_telnet: keeping $work" >&2
board="$work/board"
socat_pid=
cleanup() {
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for dump in "$work"/*.dump; do [ -f "$dump" ] && sed -n 2,26p "$dump"; done 2>/dev/null | tail -26
  exit 1
}

node_status() { od -An -tu1 -j71 -N1 "$board/NODE.1" | tr -d ' '; }

# The sample board as a node with a caller: a port speed and the UART driver.
"$BUILD/tools/doorkit/doorkit" init "$board" >/dev/null
sed -i 's/^port_speed = 0\b/port_speed = 38400/; s/^driver_kind = .*/driver_kind = 2/' \
  "$board/board.toml"
sysop=$(sed -n 's/^sysop_name = "\(.*\)"/\1/p' "$board/board.toml")

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
listening() { grep -qi ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp; }

# Serves one call: socat answers it and starts the door on the connection, with the line
# flags given (",telnet", ",telnet,utf8", ...). Its address syntax takes "," and ":" as
# separators, so they are escaped in the command.
serve() {
  local name=$1 flags=$2
  local door="DOORKIT_COM1=stdio$flags DOORKIT_LOCAL=none DOORKIT_SOUND=log:$work/$name.log"
  door+=" DOORKIT_SCREEN_DUMP=$work/$name.dump $root/scripts/run-sample $BUILD $board 2> $work/$name.err"
  door+="; echo \$? > $work/$name.rc"
  door=${door//,/\\,}
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "SYSTEM:${door//:/\\:}" &
  socat_pid=$!
  for _ in $(seq 100); do
    listening && return 0
    sleep 0.05
  done
  fail "socat does not listen on $port"
}

# One call: the caller acts out the scenario; `at_prompt` runs while the prompt waits.
call() {
  local name=$1 scenario=$2 reason=$3
  HOME=${caller_home:-$HOME} expect "$here/lib/pager_caller.exp" "$port" "$work/$name.raw" \
    "$scenario" "$reason" &
  local caller=$!
  for _ in $(seq 200); do
    [ -f "$work/$name.raw.prompt" ] && break
    sleep 0.05
  done
  [ -f "$work/$name.raw.prompt" ] || fail "$name: the caller never got the prompt"
  [ "$(node_status)" = 29 ] || fail "$name: NODE.1 holds $(node_status) at the prompt"
  touch "$work/$name.raw.go"
  wait "$caller" || fail "$name: the caller's session failed"
  wait "$socat_pid" 2>/dev/null || true
  socat_pid=
  for _ in $(seq 100); do
    [ -s "$work/$name.rc" ] && break
    sleep 0.05
  done
  [ "$(cat "$work/$name.rc" 2>/dev/null)" = 0 ] || fail "$name: exit code $(cat "$work/$name.rc" 2>/dev/null)"
}

# The local screen the door left: window row n is screen row n + 2, line 1 + n + 2.
window_row() { sed -n "$(($2 + 3))p" "$work/$1.dump"; }
tones() { grep -c ' on ' "$work/$1.log" || true; }

# 1. An ANSI caller pages the sysop: every byte of the title, the echo, the answers.
serve page ",telnet"
call page answer "the modem is acting up"
$check caller "$work/page.raw" "$sysop" "the modem is acting up" full || fail "page: the caller's screen"
[ "$(node_status)" = 6 ] || fail "page: NODE.1 holds $(node_status) at the end"
window_row page 7 | grep -qF "ChAt REASON: the modem is acting up" || fail "page: the reason is not on the sysop's screen"
[ "$(tones page)" = 48 ] || fail "page: $(tones page) tones"
[ ! -s "$work/page.err" ] || fail "page: a normal end wrote on standard error: $(cat "$work/page.err")"

# 2. A UTF-8 caller: the cross arrives as U+256B, the typed é as the PC's 82h; a key
# during the animation stops it, with no closing message.
serve utf8 ",telnet,utf8"
call utf8 stop "café au lait"
frames=$($check caller "$work/utf8.raw" "$sysop" "café au lait" stopped --utf8) || fail "utf8: $frames"
grep -q $'\xe2\x95\xab' "$work/utf8.raw" || fail "utf8: no U+256B"
grep -q $'\xd7' "$work/utf8.raw" && fail "utf8: a raw D7h reached the UTF-8 caller"
window_row utf8 7 | grep -qF "ChAt REASON: café au lait" || fail "utf8: the reason as the sysop sees it"
[ "$frames" -lt 48 ] || fail "utf8: the key did not stop the paging"
[ "$(tones utf8)" -ge "$frames" ] && [ "$(tones utf8)" -le $((frames + 2)) ] ||
  fail "utf8: $(tones utf8) tones for $frames frames"
[ "$(node_status)" = 6 ] || fail "utf8: NODE.1 holds $(node_status)"

# 2b. A caller on a terminal of today: Backspace arrives as DEL and Enter as CR LF (the
# client's crlf toggle). The typo is taken back in the stored reason, and the LF after the
# CR is no key that stops the paging.
mkdir "$work/home"
printf '127.0.0.1\n  toggle crlf\n' > "$work/home/.telnetrc"
serve typo ",telnet"
caller_home="$work/home" call typo typo "the modem is acting up"
$check caller "$work/typo.raw" "$sysop" "the modem is acting up" full --typo ||
  fail "typo: the caller's screen"
window_row typo 7 | grep -qF "ChAt REASON: the modem is acting up" || fail "typo: the stored reason"
[ "$(tones typo)" = 48 ] || fail "typo: $(tones typo) tones"
[ "$(node_status)" = 6 ] || fail "typo: NODE.1 holds $(node_status)"

# 2c. The same keys on a UTF-8 line without telnet (a raw socket): the UTF-8 filter takes
# DEL as Backspace and CR LF as one Enter itself, and homes the cursor after the clear.
serve plain ",utf8"
python3 "$here/lib/raw_caller.py" "$port" "$work/plain.raw" 'b"caf\xc3\xa9 au laiz\x7ft\r\n"' ||
  fail "plain: the caller's session failed"
wait "$socat_pid" 2>/dev/null || true
socat_pid=
for _ in $(seq 100); do
  [ -s "$work/plain.rc" ] && break
  sleep 0.05
done
[ "$(cat "$work/plain.rc" 2>/dev/null)" = 0 ] || fail "plain: exit code $(cat "$work/plain.rc" 2>/dev/null)"
window_row plain 7 | grep -qF "ChAt REASON: café au lait" || fail "plain: the stored reason"
[ "$(tones plain)" = 48 ] || fail "plain: $(tones plain) tones"
grep -qF $'\e[2J\e[H' "$work/plain.raw" || fail "plain: the clear screen is not followed by a home"

# 3. An empty reason is refused: no paging.
serve empty ",telnet"
call empty answer ""
$check caller "$work/empty.raw" "$sysop" "" nothing || fail "empty: the caller's screen"
[ "$(tones empty)" = 0 ] || fail "empty: tones for a refused reason"
[ "$(node_status)" = 6 ] || fail "empty: NODE.1 holds $(node_status)"

# 4. The caller hangs up at the prompt: the lost-carrier path, status 0, exit 0.
serve gone ",telnet"
call gone hangup "half a reas"
$check caller "$work/gone.raw" "$sysop" "half a reas" lost-prompt || fail "gone: the caller's screen"
[ "$(node_status)" = 0 ] || fail "gone: NODE.1 holds $(node_status) after a lost carrier"
grep -q "Lost carrier" "$work/gone.dump" || fail "gone: not the lost-carrier end"
[ "$(cat "$work/gone.err")" = "pager: Lost carrier" ] || fail "gone: standard error: $(cat "$work/gone.err")"
[ "$(tones gone)" = 0 ] || fail "gone: tones after a lost carrier"

# 5. The caller hangs up during the animation: the paging ends there, the same way.
serve gone2 ",telnet"
call gone2 hangup-paging "call me"
$check caller "$work/gone2.raw" "$sysop" "call me" lost-paging || fail "gone2: the caller's screen"
[ "$(node_status)" = 0 ] || fail "gone2: NODE.1 holds $(node_status) after a lost carrier"
grep -q "Lost carrier" "$work/gone2.dump" || fail "gone2: not the lost-carrier end"
grep -q "dOSENt" "$work/gone2.dump" && fail "gone2: the normal end's closing message"
[ "$(tones gone2)" -lt 48 ] || fail "gone2: the paging ran on"
echo "pager_telnet: all checks passed"
