#!/usr/bin/env bash
# The sysop's terminal as a person sees it, in tmux: the screen's glyphs and colours, no
# raw control byte reaching the terminal, function and Alt keys arriving as PC keys, and
# the terminal restored after a normal end, a program exit and signals.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin="$BUILD/tools/hosttry/hosttry"
check="python3 $here/host_tty_check.py"
. "$here/lib/tmux.sh"

# Starts hosttry in the pane with the given settings; the shell records the terminal
# settings before and after, and the exit code.
run() {
  local name=$1
  shift
  rm -f "$work/$name".*
  # Through sh: an interactive shell whose child dies of SIGINT drops the rest of the line.
  fresh_pane "$name"
  t send-keys -t door "stty -g > $work/$name.before; sh -c 'env $* $bin; echo \$? > $work/$name.rc'; stty -g > $work/$name.after" Enter
  wait_for "hosttry ready"
}

expect_end() {
  local name=$1 code=$2
  wait_file "$work/$name.rc"
  wait_file "$work/$name.after"
  [ "$(cat "$work/$name.rc")" = "$code" ] || fail "$name: exit code $(cat "$work/$name.rc"), not $code"
  cmp -s "$work/$name.before" "$work/$name.after" || fail "$name: terminal settings not restored"
}

# The pane's shell runs sh, which runs hosttry.
hosttry_pid() {
  local sh_pid
  sh_pid=$(ps -o pid= --ppid "$(t display -p -t door '#{pane_pid}')" | tr -d ' ' | head -1)
  ps -o pid= --ppid "$sh_pid" | tr -d ' ' | head -1
}

t -f /dev/null new-session -d -x 100 -y 30 -s door "env PS1='$ ' bash --norc --noprofile"
t pipe-pane -o -t door "cat >> $work/raw"

# 1. A normal end.
run normal DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/normal.dump
wait_for "rows=25"
t capture-pane -p -t door > "$work/normal.screen"
$check glyphs "$work/normal.screen" || fail "glyphs"
t capture-pane -e -p -t door > "$work/normal.screen-e"
$check colours "$work/normal.screen-e" || fail "colours"
t send-keys -t door F1
wait_for "key 00 3B"
t send-keys -t door S-F1 C-F10 M-x PPage NPage Up Escape
wait_for "key 1B"
t send-keys -t door C-c é b
wait_for "key 62"
keys=$(t capture-pane -p -t door | grep '^key' | tr '\n' '|')
want="key 00 3B|key 00 54|key 00 67|key 00 2D|key 00 49|key 00 51|key 00 48|key 1B|key 03|key 82|key 62|"
[ "$keys" = "$want" ] || fail "keys arrived as '$keys', not '$want'"
t send-keys -t door q
expect_end normal 0
$check dump "$work/normal.dump" "$work/normal.screen" 8 || fail "dump"
grep -q '^key 00 67 ' "$work/normal.dump" || fail "dump lacks the keys"
head -1 "$work/normal.dump" | grep -qx 'rows=25 cursor=1,23 border=0 lights=cns' ||
  fail "dump header $(head -1 "$work/normal.dump")"

# 2. An end through a program exit.
run exit DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/exit.dump
t send-keys -t door l x
expect_end exit 3
head -1 "$work/exit.dump" | grep -q 'lights=CnS' || fail "exit dump header $(head -1 "$work/exit.dump")"

# 3. SIGTERM: the caller is gone; the program ends through its own path.
run term DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/term.dump
kill -TERM "$(hosttry_pid)"
expect_end term 2
grep -q '^caller gone' "$work/term.dump" || fail "SIGTERM did not end through the program's path"

# 4. SIGINT and SIGQUIT from outside (Ctrl-C itself is a key): the caller is gone, as
# with SIGTERM.
for sig in INT QUIT; do
  run "$sig" DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/$sig.dump
  kill -"$sig" "$(hosttry_pid)"
  expect_end "$sig" 2
  grep -q '^caller gone' "$work/$sig.dump" || fail "SIG$sig did not end through the program's path"
done

# 5. Any other signal that ends the process puts the terminal back too.
run usr1 DOORKIT_SOUND=none
kill -USR1 "$(hosttry_pid)"
expect_end usr1 138

# 6. An exception that is no program exit, and std::terminate itself: the process aborts
# (the run-time library's message on the restored terminal), the terminal is put back.
run throw DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/throw.dump
t send-keys -t door e
expect_end throw 134
grep -q '^key 65' "$work/throw.dump" || fail "no dump after the exception"
wait_for "an exception no door throws"
run terminate DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/terminate.dump
t send-keys -t door t
expect_end terminate 134
grep -q '^key 74' "$work/terminate.dump" || fail "no dump after std::terminate"

# 7. A terminal of 50 rows or more gets the 50-row screen.
t resize-window -t door -x 100 -y 52
run tall DOORKIT_SOUND=none
wait_for "rows=50"
t send-keys -t door q
expect_end tall 0

t pipe-pane -t door
$check raw "$work/raw" || fail "raw terminal output"

# 8. DOORKIT_SOUND=bell: one BEL at the tone's start and one for the console's bell byte;
# with sound off above, none at all.
t pipe-pane -o -t door "cat >> $work/raw-bell"
run bell DOORKIT_SOUND=bell
t send-keys -t door s b q
expect_end bell 0
t pipe-pane -t door
$check raw "$work/raw-bell" 2 || fail "bell output"
echo "host_tty: all checks passed"
