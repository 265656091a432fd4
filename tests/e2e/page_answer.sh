#!/usr/bin/env bash
# The page answered from an attached console, as a board of today runs the door (no
# terminal, the caller's socket on standard input and output with telnet, DOORKIT_CONSOLE
# set): a real telnet caller under expect pages, and at the page's third frame the sysop
# at `doorkit attach 1` in tmux presses F1 (the line chat runs both ways, then the door
# ends with NODE.1 6 and exit code 0), Alt-H (the caller is hung up: NODE.1 0, exit 0), or
# a plain key (the page stops, the key is left unread: NODE.1 6, exit 0). The console's frame
# says PAGING and the reason while the page runs.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
sock="$work/tmux.sock"
t() { tmux -S "$sock" "$@"; }
socat_pid=
caller_pid=
cleanup() {
  [ -n "$caller_pid" ] && kill "$caller_pid" 2>/dev/null
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null
  t kill-server 2>/dev/null || true
  if [ -s "$work/door.pid" ]; then kill "$(cat "$work/door.pid")" 2>/dev/null || true; fi
  sleep 0.2
  [ -n "${KEEP_WORK:-}" ] && echo "work kept in $work" || rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*"
  echo "--- the console:"
  t capture-pane -p -t sysop 2>/dev/null || true
  [ -f "$work/door.err" ] && { echo "--- the door's standard error:"; cat "$work/door.err"; }
  exit 1
}

. "$here/live_lib/board.sh"
make_board "$work/board" "$doorkit"
mkdir -m 755 "$work/run"
pattern="$work/run/console.%n"
socket="$work/run/console.1"

node_status() { od -An -tu1 -j71 -N1 "$work/board/NODE.1" | tr -d ' '; }

console_door_script "$work" "$pager" "$pattern"

t -f /dev/null new-session -d -x 100 -y 30 -s sysop "env PS1='$ ' bash --norc --noprofile"
t set -g status off

shows() { t capture-pane -p -t sysop | grep -qF -- "$1"; }
wait_shows() {
  for _ in $(seq 150); do shows "$1" && return 0; sleep 0.1; done
  fail "the console never showed '$1'"
}

# One call: the door behind socat, the caller under expect, the console attached.
answer() {
  local mode=$1 want_rc=$2 want_status=$3 port rc
  port=$(free_port)
  rm -f "$work/rc" "$work/go" "$work/door.pid"
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "EXEC:$work/door.sh" &
  socat_pid=$!
  for _ in $(seq 100); do listening "$port" && break; sleep 0.05; done
  listening "$port" || fail "socat never listened on $port"
  timeout 90 expect "$here/answer_lib/page_caller.exp" "$port" "$sock" "$work" "$mode" \
    > "$work/$mode.expect" &
  caller_pid=$!
  for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.05; done
  [ -S "$socket" ] || fail "$mode: no console socket"
  t send-keys -t sysop "clear; DOORKIT_CONSOLE=$pattern $doorkit attach 1; echo attach-ended" Enter
  wait_shows "ChAt REASON:"
  touch "$work/go"
  rc=0
  wait "$caller_pid" || rc=$?
  caller_pid=
  [ "$rc" = 0 ] || fail "$mode: $(cat "$work/$mode.expect")"
  for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.05; done
  wait "$socat_pid" 2>/dev/null || true
  socat_pid=
  [ "$(cat "$work/rc" 2>/dev/null)" = "$want_rc" ] ||
    fail "$mode: the door's exit code was '$(cat "$work/rc" 2>/dev/null)'"
  [ "$(node_status)" = "$want_status" ] || fail "$mode: NODE.1 says $(node_status)"
  wait_shows "attach-ended"
}

answer f1 0 6
grep -q "Sysop hangup" "$work/door.err" && fail "f1: the door hung up"
answer alth 0 0
grep -q "Sysop hangup" "$work/door.err" || fail "alth: no hang-up line: $(cat "$work/door.err")"
answer plain 0 6
echo "page_answer: all checks passed"
