#!/usr/bin/env bash
# The node's console from anywhere, as a board of today runs the door: no terminal
# (setsid, the caller's socket on standard input and output, DOORKIT_COM1=stdio,telnet),
# DOORKIT_CONSOLE set, a real telnet caller under expect, and the sysop at `doorkit
# attach 1` in tmux panes (the sessions first, second and third).
# 1. Three consoles attach; two show the same screen; the third is frozen (SIGSTOP) and
#    the door drops it while it pages. The sysop sees the reason as the caller types it,
#    then the animation, and hears its tones as bells; when the door ends each console
#    says so and gives its terminal back as it was.
# 2. The detach key, a signal and a terminal one row short; then F1 from a console opens the
#    line chat, which runs both ways between the pane and the caller; Alt-H from the pane
#    hangs the caller up.
# 3. As root: another user gets nothing of the screen, neither through the socket's mode
#    nor past it (the door's own check of the peer). A second door on the socket runs
#    without a console and leaves the socket to the first.
# 4. A door started from a drop file with no node on its command line serves console.1.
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
  if [ -s "$work/door.pid" ]; then kill -CONT "$(cat "$work/door.pid")" 2>/dev/null || true; fi
  [ -n "${frozen:-}" ] && kill -CONT "$frozen" 2>/dev/null
  t kill-server 2>/dev/null || true
  if [ -s "$work/door.pid" ]; then kill "$(cat "$work/door.pid")" 2>/dev/null || true; fi
  sleep 0.2
  [ -n "${KEEP_WORK:-}" ] && echo "work kept in $work" || rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*"
  for s in first second; do
    echo "--- console $s:"
    t capture-pane -p -t "$s" 2>/dev/null || true
  done
  [ -f "$work/door.err" ] && { echo "--- the door's standard error:"; cat "$work/door.err"; }
  exit 1
}

. "$here/live_lib/board.sh"
make_board "$work/board" "$doorkit"
mkdir -m 755 "$work/run"
pattern="$work/run/console.%n"
socket="$work/run/console.1"

node_status() { od -An -tu1 -j71 -N1 "$work/board/NODE.1" | tr -d ' '; }
door_pid() { cat "$work/door.pid"; }
door_sockets() { ls -l "/proc/$(door_pid)/fd" 2>/dev/null | grep -c 'socket:' || true; }

console_door_script "$work" "$pager" "$pattern"

# One call answered: socat starts the door on the connection; the caller's script runs.
call() {
  local mode=$1 port
  port=$(free_port)
  rm -f "$work/rc" "$work/prompt" "$work/go" "$work/door.pid"
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "EXEC:$work/door.sh" &
  socat_pid=$!
  for _ in $(seq 100); do listening "$port" && break; sleep 0.05; done
  listening "$port" || fail "socat never listened on $port"
  timeout 90 expect "$here/console_lib/console_caller.exp" "$port" "$sock" "$work" "$mode" \
    > "$work/$mode.expect" &
  caller_pid=$!
  for _ in $(seq 300); do [ -f "$work/prompt" ] && break; sleep 0.05; done
  [ -f "$work/prompt" ] || fail "$mode: the caller never got the prompt: $(cat "$work/$mode.expect")"
  [ -S "$socket" ] || fail "$mode: no console socket at $socket"
  [ "$(stat -c %a "$socket")" = 600 ] || fail "$mode: the socket's mode is $(stat -c %a "$socket")"
}

caller_done() {
  local rc=0
  wait "$caller_pid" || rc=$?
  caller_pid=
  [ "$rc" = 0 ] || fail "$1: $(cat "$work/$1.expect")"
  for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.05; done
  wait "$socat_pid" 2>/dev/null || true
  socat_pid=
  [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "$1: the door's exit code was '$(cat "$work/rc" 2>/dev/null)'"
  [ ! -e "$socket" ] || fail "$1: the socket outlived the door"
}

shows() { t capture-pane -p -t "$1" | grep -qF -- "$2"; }
wait_shows() {
  for _ in $(seq 150); do shows "$1" "$2" && return 0; sleep 0.1; done
  fail "console $1 never showed '$2'"
}

# A console in a shell, its terminal settings noted before and after the attach.
attach_in() {
  local s=$1
  rm -f "$work/$s.after"  # a stopped attach's shell went on and wrote one already
  t send-keys -t "$s" "clear; stty -g > $work/$s.before; DOORKIT_CONSOLE=$pattern $doorkit attach 1; echo \"attach rc=\$?\"; stty -g > $work/$s.after" Enter
}
restored() {
  local s=$1
  for _ in $(seq 100); do [ -s "$work/$s.after" ] && break; sleep 0.1; done
  shows "$s" "attach rc=0" || fail "console $s: attach did not end well"
  cmp -s "$work/$s.before" "$work/$s.after" || fail "console $s: the terminal was not given back"
  rm -f "$work/$s.before" "$work/$s.after"
}

for s in first second third; do
  t -f /dev/null new-session -d -x 100 -y 30 -s "$s" "env PS1='$ ' bash --norc --noprofile"
done
t set -g status off
t set -g monitor-bell on  # a console's bell marks its window

# 1. Three consoles; the caller pages; the frozen one is dropped while the others go on.
call page
for s in first second third; do attach_in "$s"; done
for s in first second third; do wait_shows "$s" "NODEBELL PAGER"; done
wait_shows first "Ctrl-] detaches"
sleep 0.5
[ "$(t capture-pane -p -t first)" = "$(t capture-pane -p -t second)" ] ||
  fail "two consoles show different screens"
with_three=$(door_sockets)
[ "$(t display -p -t second '#{window_bell_flag}')" = 0 ] || fail "a bell before the page"
# tmux resumes a stopped pane process, but not a job its shell started.
frozen=$(ps -o pid= --ppid "$(t display -p -t third '#{pane_pid}')" | tr -d ' ')
kill -STOP "$frozen"
touch "$work/go"
(
  fewest=$with_three
  while kill -0 "$(door_pid)" 2>/dev/null; do
    n=$(door_sockets)
    [ "$n" -gt 0 ] && [ "$n" -lt "$fewest" ] && fewest=$n
    sleep 0.1
  done
  echo "$fewest" > "$work/fewest"
  [ -n "${KEEP_WORK:-}" ] && echo "console_attach: door sockets $with_three, then $fewest" >&2
) &
watcher=$!
wait_shows second "ChAt REASON: modem is down"
caller_done page
wait "$watcher" || true
# Resumed by kill it would be a background job of its shell: it goes, as its door has.
kill -KILL "$frozen"
frozen=
[ "$(node_status)" = 6 ] || fail "page: node status $(node_status)"
# The tones reached the console as bells, though the door's own sound is none.
[ "$(t display -p -t second '#{window_bell_flag}')" = 1 ] || fail "page: the console heard no bell"
[ "$(cat "$work/fewest")" -lt "$with_three" ] || fail "page: the frozen console was never dropped"
for s in first second; do
  wait_shows "$s" "doorkit attach: node 1: the door has ended"
  restored "$s"
done

# 2. The line chat from a console, then Alt-H.
call chat
attach_in first
wait_shows first "NODEBELL PAGER"

# Every way out of a console gives its terminal back: the detach key, a signal. A
# terminal too small for the screen shows the part around the cursor, then all of it.
attach_in second
wait_shows second "NODEBELL PAGER"
t send-keys -t second C-]
wait_shows second "doorkit attach: detached from node 1"
restored second
attach_in third
wait_shows third "NODEBELL PAGER"
kill -TERM "$(ps -o pid= --ppid "$(t display -p -t third '#{pane_pid}')" | tr -d ' ')"
wait_shows third "doorkit attach: ended by a signal; node 1 goes on"
restored third
t resize-window -t third -x 80 -y 24
attach_in third
wait_shows third "NODEBELL PAGER"  # a terminal one row short shows the rows around the cursor
shows third "the screen needs" && fail "a terminal too small was refused"
t resize-window -t third -x 80 -y 25
wait_shows third "NODEBELL PAGER"
t send-keys -t third C-]
wait_shows third "doorkit attach: detached from node 1"
restored third

# 3. Another user, while the door runs: refused by the socket's mode, and by the door
# itself when the mode would let them in; not a byte of the screen either way.
if [ "$(id -u)" = 0 ]; then
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
  peek='import socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except OSError as e:
    print("refused", e.errno); sys.exit(0)
data = b""
s.settimeout(5)
while True:
    d = s.recv(65536)
    if not d: break
    data += d
print("bytes", len(data))'
  nobody_attaches() {  # TRY WORDS: the try's number, what the sysop is told
    t send-keys -t second "clear; setpriv --reuid=65534 --regid=65534 --clear-groups $doorkit attach $socket; echo \"try $1 rc=\$?\"" Enter
    wait_shows second "try $1 rc=1"
    t capture-pane -p -J -t second | grep -qF -- "$2" ||
      fail "another user's attach said: $(t capture-pane -p -t second)"
  }
  out=$(as_nobody /usr/bin/python3 -c "$peek" "$socket" 2>&1) || true
  [ "${out%% *}" = refused ] || fail "another user connected through the socket's mode: $out"
  chmod 711 "$work"  # so the socket itself is what lets them in
  nobody_attaches 1 "doorkit attach: $socket: Permission denied"
  chmod 666 "$socket"
  out=$(as_nobody /usr/bin/python3 -c "$peek" "$socket" 2>&1) || true
  [ "$out" = "bytes 0" ] || fail "another user past the mode got: $out"
  # The attach itself sees the door is not theirs before the door refuses them.
  nobody_attaches 2 "doorkit attach: console at $socket is served by uid 0, not by a door of yours"
  chmod 600 "$socket"
  chmod 700 "$work"
else
  echo "console_attach: not root, the other-user checks are skipped"
fi

# A second door on the same socket does not take it, nor remove it at its end: it runs
# without a console and says so (its caller, on /dev/null, is gone at once).
rc=0
out=$(KORVEX=$work/board DOORKIT_CONSOLE=$pattern DOORKIT_COM1=stdio DOORKIT_LOCAL=none \
  DOORKIT_SOUND=none setsid "$pager" 1 </dev/null 2>&1 >/dev/null) || rc=$?
[ "$rc" = 0 ] || fail "a second door on the socket: exit code $rc: $out"
[ "${out%%$'\n'*}" = "pager: DOORKIT_CONSOLE: $socket is in use by another running door; this run has no console" ] ||
  fail "a second door on the socket said: $out"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$socket" ||
  fail "the second door took the first one's socket"
wait_shows first "NODEBELL PAGER"  # the first door's console keeps its screen

touch "$work/go"
caller_done chat
[ "$(node_status)" = 0 ] || fail "chat: node status $(node_status) after the sysop's hang-up"
wait_shows first "doorkit attach: node 1: the door has ended"
restored first
# 4. A door started from a drop file that alone names the node: the console opens at
# console.1 once start-up has read it, and the sysop types the reason from there.
printf '0\r\n0\r\n0\r\nBoard\r\n1\r\nAnn Caller\r\nann\r\n50\r\n30\r\n1\r\n1\r\n' > "$work/DOOR32.SYS"
rm -f "$work/rc"
(
  KORVEX=$work/board DOORKIT_CONSOLE=$pattern DOORKIT_LOCAL=none DOORKIT_SOUND=none \
    setsid "$pager" --dropfile "$work/DOOR32.SYS" </dev/null >/dev/null 2>"$work/door.err"
  echo $? > "$work/rc"
) &
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || fail "drop file: no console socket at $socket"
attach_in first
wait_shows first "ChAt REASON:"
t send-keys -t first -l "from the console"
t send-keys -t first Enter
wait_shows first "ChAt REASON: from the console"
wait_shows first "doorkit attach: node 1: the door has ended"
restored first
# The console closes as the door ends; its exit code follows a moment later.
for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.05; done
[ "$(cat "$work/rc")" = 0 ] || fail "drop file: the door's exit code was '$(cat "$work/rc")'"

# A pattern the door cannot read ends it before it starts, with one line.
rc=0
out=$(KORVEX=$work/board DOORKIT_CONSOLE="$work/run/c.%x" DOORKIT_LOCAL=none setsid "$pager" 1 \
  </dev/null 2>&1 >/dev/null) || rc=$?
[ "$rc" = 1 ] && [ "$out" = "pager: DOORKIT_CONSOLE: \"$work/run/c.%x\" holds a % that is neither %n nor %%" ] ||
  fail "DOORKIT_CONSOLE=$work/run/c.%x: exit code $rc, said: $out"

# A path the door cannot have costs the caller nothing: one line, and the run goes on
# without a console (its caller, on /dev/null, is gone at once: a lost carrier, exit 0).
mkdir -m 777 "$work/open"
mkdir -m 1777 "$work/sticky"
mkdir -m 775 "$work/group"
while IFS='|' read -r value said; do
  rc=0
  out=$(KORVEX=$work/board DOORKIT_CONSOLE=$value DOORKIT_COM1=stdio DOORKIT_LOCAL=none \
    DOORKIT_SOUND=none setsid "$pager" 1 </dev/null 2>&1 >/dev/null) || rc=$?
  [ "$rc" = 0 ] && [ "$out" = "pager: DOORKIT_CONSOLE: $said; this run has no console"$'\n'"pager: Lost carrier" ] ||
    fail "DOORKIT_CONSOLE=$value: exit code $rc, said: $out"
done <<EOF
$work/open/console.%n|$work/open is writable by other users (the socket belongs beside the board or in the user's runtime directory)
$work/sticky/console.%n|$work/sticky is writable by other users (the socket belongs beside the board or in the user's runtime directory)
$work/group/console.%n|$work/group is writable by other users (the socket belongs beside the board or in the user's runtime directory)
$work/none/console.%n|$work/none: No such file or directory
$work/DOOR32.SYS|$work/DOOR32.SYS exists and is not a socket
EOF

# No door: the sysop is told so, and the terminal is never touched.
rc=0
out=$(DOORKIT_CONSOLE=$pattern setsid "$doorkit" attach 1 2>&1 </dev/null) || rc=$?
[ "$rc" = 1 ] || fail "attach with no door: exit code $rc"
[ "$out" = "doorkit attach: $socket: no console there (is the door running, with DOORKIT_CONSOLE set?)" ] ||
  fail "attach with no door said: $out"

echo "console_attach: all checks passed"
