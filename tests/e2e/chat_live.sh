#!/usr/bin/env bash
# The chats as two people use them: a caller on telnet (under expect) through socat on a
# loopback port, the sysop at the door's local screen in tmux. At the chat-reason prompt
# the sysop opens the line chat with F1 (then, in a second call, the split-screen chat
# with F3); the sysop types a line, the caller types a line, both screens show the same
# conversation, the caller's ESC changes nothing, the sysop's ESC ends the chat, and the
# prompt then ends as if Enter had been typed.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
lib="$here/live_lib"
pager="$BUILD/pager/pager"
work=$(mktemp -d)
sock="$work/tmux.sock"
t() { tmux -S "$sock" "$@"; }

# Every process under the sysop's pane (socat, the door), deepest first.
pane_processes() {
  local pids queue p kids
  queue=$(t display -p -t sysop '#{pane_pid}' 2>/dev/null) || return 0
  pids=""
  while [ -n "$queue" ]; do
    p=${queue%% *}
    [ "$queue" = "$p" ] && queue="" || queue=${queue#* }
    kids=$(ps -o pid= --ppid "$p" | tr -d ' ' | tr '\n' ' ')
    queue="$queue${queue:+ }$kids"
    queue=${queue% }
    pids="$p $pids"
  done
  echo "$pids"
}
caller_pid=
cleanup() {
  local pids p alive=""
  [ -n "$caller_pid" ] && kill "$caller_pid" 2>/dev/null
  pids=$(pane_processes)
  t kill-server 2>/dev/null || true
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  for _ in $(seq 20); do
    alive=""
    for p in $pids; do kill -0 "$p" 2>/dev/null && alive="$alive $p"; done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for p in $alive; do kill -KILL "$p" 2>/dev/null || true; done
  [ -n "${KEEP_WORK:-}" ] && echo "work kept in $work" || rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*"
  echo "--- sysop's screen:"
  t capture-pane -p -t sysop 2>/dev/null || true
  exit 1
}

. "$lib/board.sh"
make_board "$work/board" "$BUILD/tools/doorkit/doorkit"

t -f /dev/null new-session -d -x 100 -y 30 -s sysop "env PS1='$ ' bash --norc --noprofile"
t set -g status off

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Whether something listens on the loopback port (read from /proc: a probe connection
# would be taken as the caller).
listening() {
  local hex
  hex=$(printf '%04X' "$1")
  grep -qE "^ *[0-9]+: 0100007F:$hex 00000000:0000 0A " /proc/net/tcp
}

# The caller's screen: the bytes telnet passed on, from the door's first one (the telnet
# client's own greeting before and farewell after are left out), shown on an 80x23 terminal. A BBS caller's
# terminal homes the cursor when it clears the screen (ESC [2J), as the PC's ANSI driver
# does; tmux, like xterm, leaves it, so the home is added.
caller_screen() {
  local raw=$1 out=$2
  python3 - "$raw" > "$raw.door" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
d = d[max(d.find(b"\x1b"), 0):]
d = d.split(b"Connection closed by foreign host.")[0]  # telnet's own, once the door ends
sys.stdout.buffer.write(d.replace(b"\x1b[2J", b"\x1b[2J\x1b[H"))
PY
  t new-session -d -x 80 -y 23 -s view "cat '$raw.door'; sleep 0.3; tmux -S '$sock' wait-for -S shown; sleep 60"
  timeout 10 tmux -S "$sock" wait-for shown || fail "the caller's bytes were never shown"
  t capture-pane -p -t view > "$out"
  t kill-session -t view
}

# One call: the door behind socat, the caller's script, then the checks common to both.
call() {
  local mode=$1 port rc
  port=$(free_port)
  rm -f "$work/rc" "$work/board/logs/LOG1.TXT"
  cat > "$work/door.sh" <<EOF
#!/bin/sh
# socat may signal this shell when the caller hangs up: the door's own ending decides.
trap : TERM HUP
KORVEX=$work/board DOORKIT_COM1=stdio,telnet,utf8 DOORKIT_LOCAL=tty DOORKIT_ROWS=25 \
DOORKIT_SOUND=none "$pager" 1
echo \$? > "$work/rc"
EOF
  chmod +x "$work/door.sh"
  # After the door the pane waits (read) with the door's last screen, showing no prompt.
  t send-keys -t sysop Enter
  t send-keys -t sysop "clear; socat TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr EXEC:$work/door.sh; read -r _" Enter
  for _ in $(seq 50); do listening "$port" && break; sleep 0.1; done
  listening "$port" || fail "socat never listened on $port"

  rc=0
  timeout 40 expect "$lib/chat_caller.exp" "$port" "$sock" "$work" "$mode" &
  caller_pid=$!
  wait "$caller_pid" || rc=$?
  caller_pid=
  case $rc in
    0) ;;
    3) fail "$mode chat: the sysop's key did nothing at the prompt" ;;
    *) fail "$mode chat: the caller's side ended with $rc" ;;
  esac
  local t0
  t0=$(date +%s%N)
  for _ in $(seq 50); do [ -s "$work/rc" ] && break; sleep 0.05; done
  end_ms=$((($(date +%s%N) - t0) / 1000000))  # from the caller's last step to the door's end
  [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "$mode chat: the door's exit code was '$(cat "$work/rc" 2>/dev/null)'"

  [ "$mode" = hangup ] && return
  for snap in open end; do
    caller_screen "$work/$mode.$snap.caller" "$work/$mode.$snap.callerscreen"
    python3 "$lib/screens.py" same "$work/$mode.$snap.sysop" "$work/$mode.$snap.callerscreen" ||
      fail "$mode chat ($snap): the two screens differ"
  done
  # The pager's status after the chat: ended normally.
  [ "$(od -An -tu1 -j71 -N1 "$work/board/NODE.1" | tr -d ' ')" = 6 ] || fail "$mode chat: node status"
}

screen_at() { python3 "$lib/screens.py" at "$@"; }

# 1. The line chat: one stream of lines, the sysop's, the caller's, the sysop's again.
call line
python3 "$lib/screens.py" order "$work/line.open.callerscreen" "Sysop chat - Sam Keel has opened" \
  "hello from the sysop" "hi from the caller" "still here" || fail "line chat: the conversation"
grep -q "Chat ended - back to where you were, Ann Caller." "$work/line.end.callerscreen" || fail "line chat: no end screen"
grep -qF "Sysop started linechat." "$work/board/logs/LOG1.TXT" || fail "line chat: log lacks its start"
grep -qF "Sysop ended linechat." "$work/board/logs/LOG1.TXT" || fail "line chat: log lacks its end"

# 2. The split-screen chat: the sysop's lines in the upper half, the caller's in the lower,
# each from column 2, the names under each half; ESC clears both screens.
call split
s="$work/split.open.callerscreen"
screen_at "$s" 2 2 "hello from the sysop" || fail "split chat: the sysop's first line"
screen_at "$s" 3 2 "still here" || fail "split chat: the sysop's second line"
screen_at "$s" 12 2 "hi from the caller" || fail "split chat: the caller's line"
screen_at "$s" 11 60 "Sam Keel" || fail "split chat: the sysop's name"
screen_at "$s" 22 60 "Ann Caller" || fail "split chat: the caller's name"
e="$work/split.end.callerscreen"
! grep -q "hello from the sysop\|hi from the caller" "$e" || fail "split chat: the end left the chat on screen"
screen_at "$e" 9 21 "tYPE MORE tHEN NOthING!!" || fail "split chat: the prompt did not end"
grep -qF "Sysop ended splitchat." "$work/board/logs/LOG1.TXT" || fail "split chat: log lacks its end"
# 3. The caller hangs up in the middle of the line chat: the door notices at once and
# closes the call (node status 0, exit code 0, the reason on the sysop's screen).
call hangup
# The driver's hang-up holds DTR low for a second before the door ends.
[ "$end_ms" -lt 3000 ] || fail "hang-up: the door took $end_ms ms to end"
[ "$(od -An -tu1 -j71 -N1 "$work/board/NODE.1" | tr -d ' ')" = 0 ] || fail "hang-up: node status"
for _ in $(seq 30); do t capture-pane -p -t sysop | grep -q "Lost carrier" && break; sleep 0.1; done
t capture-pane -p -t sysop | grep -q "Lost carrier" || fail "hang-up: no reason on the sysop's screen"
echo "chat_live: all checks passed"
