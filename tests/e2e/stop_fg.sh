#!/usr/bin/env bash
# A door stopped by job control and brought back with `fg`, in tmux, on a local node: the
# shell gets a working terminal while the door is stopped; after `fg` the door has its raw
# terminal and its screen back, takes keys again (also after another program put the
# terminal into line mode under it), and still ends at once when the caller goes
# (SIGTERM), NODE.1 left at 0 and the terminal as the shell had it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib/tmux.sh"
board="$work/board"

node_status() { od -An -tu1 -j71 -N1 "$board/NODE.1" | tr -d ' '; }
pager_pid() { pgrep -n -f "^$BUILD/pager/pager 1"; }
now_ms() { date +%s%3N; }

t -f /dev/null new-session -d -x 80 -y 25 -s door "env PS1='$ ' bash --norc --noprofile -i"
wait_for '$'
# One job, so a stop holds the whole of it.
t send-keys -t door "sh -c 'stty -g > $work/before; $root/scripts/run-sample $BUILD $board; echo \$? > $work/rc; stty -g > $work/after'" Enter
wait_for "ChAt REASON:"
pid=$(pager_pid)
[ -n "$pid" ] || fail "no pager process"
# A door left stopped by a failed check must not outlive it.
trap 'kill -KILL "$pid" 2>/dev/null || true; cleanup' EXIT
[ "$(node_status)" = 29 ] || fail "NODE.1 holds $(node_status) while the caller pages"

# Stopped as Ctrl-Z stops a job (the door's raw terminal makes Ctrl-Z a key): the shell
# takes the terminal back and has its own settings.
kill -TSTP -- "-$(ps -o pgid= -p "$pid" | tr -d ' ')"
wait_for "Stopped"
t send-keys -t door "stty -g > $work/stopped" Enter
wait_file "$work/stopped"
cmp -s "$work/before" "$work/stopped" || fail "the stopped door left the terminal in its own mode"

# Back in the foreground: the screen comes back and keys reach the prompt.
t send-keys -t door "clear; fg" Enter
wait_for "ChAt REASON:"
t send-keys -t door "abc"
wait_for "abc"

# Another program puts the terminal back into line mode under the running door: the door
# takes it back within moments, and a key reaches the prompt once, from the door.
tty=$(t display -p -t door '#{pane_tty}')
stty sane < "$tty"
for _ in $(seq 20); do
  stty -a < "$tty" | grep -q -- "-icanon" && break
  sleep 0.1
done
stty -a < "$tty" | grep -q -- "-icanon" || fail "the door left the terminal in line mode"
t send-keys -t door "d"
wait_for "abcd"
t capture-pane -p -t door | grep -q "abcdd" && fail "the terminal echoed the key besides the door"

# The caller goes: the door ends through its lost-carrier path within a second.
start=$(now_ms)
kill -TERM "$pid"
wait_file "$work/rc"
took=$(($(now_ms) - start))
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc") after SIGTERM"
[ "$took" -lt 1500 ] || fail "SIGTERM took $took ms to end the door"
[ "$(node_status)" = 0 ] || fail "NODE.1 holds $(node_status) after SIGTERM"
wait_file "$work/after"
cmp -s "$work/before" "$work/after" || fail "terminal settings not restored"
echo "stop_fg: all checks passed"
