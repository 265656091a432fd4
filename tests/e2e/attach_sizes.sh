#!/usr/bin/env bash
# `doorkit attach` on terminals of any size, in tmux: 80x24 (one row short) shows the status
# bar on top and the rows around the cursor; 100x30 frames the whole screen (a line right of
# it, the node below it); 40x20 shows the columns around the cursor and follows it as the caller types;
# a resize to 80x25 shows the whole screen again. None refuses.
set -euo pipefail
export LC_ALL=C.UTF-8
BUILD=$(cd "$BUILD" && pwd)
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
sock="$work/tmux.sock"
t() { tmux -S "$sock" "$@"; }
door=
cleanup() {
  t kill-server 2> /dev/null || true
  if [ -n "$door" ]; then kill "$door" 2> /dev/null || true; fi
  rm -rf "$work" 2> /dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for s in small wide narrow; do
    echo "--- $s:"
    t capture-pane -p -t "$s" 2> /dev/null || true
  done
  exit 1
}
shows() { t capture-pane -p -t "$1" | grep -qF -- "$2"; }
wait_shows() {
  for _ in $(seq 100); do shows "$1" "$2" && return 0; sleep 0.1; done
  fail "$1 never showed '$2'"
}
row() { t capture-pane -p -t "$1" | sed -n "${2}p"; }

"$doorkit" init "$work/board" > /dev/null
"$doorkit" build "$work/board/board.toml" > /dev/null
mkdir -m 700 "$work/run"
export DOORKIT_CONSOLE="$work/run/console.%n"
mkfifo "$work/keys"
KORVEX="$work/board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none DOORKIT_ROWS=25 \
  timeout 60 "$pager" 1 < /dev/null > /dev/null 2> "$work/door.err" &
door=$!
exec 3> "$work/keys"
for _ in $(seq 100); do [ -S "$work/run/console.1" ] && break; sleep 0.05; done

for s in small:80:24 wide:100:30 narrow:40:20; do
  IFS=: read -r name cols rows <<< "$s"
  t -f /dev/null new-session -d -x "$cols" -y "$rows" -s "$name" \
    "$doorkit attach 1; echo attach-ended; sleep 30"
done
t set -g status off

# 80x24: the bar on top, the prompt (screen row 11) in view, one row short of the whole.
wait_shows small "ChAt REASON:"
shows small "the screen needs" && fail "80x24 refused"
row small 1 | grep -q "User:" || fail "80x24: the status bar is not on top: $(row small 1)"
# 100x30: the whole screen, and the line below it.
wait_shows wide "ChAt REASON:"
row wide 1 | grep -q "User:" || fail "100x30: no status bar on top"
wait_shows wide "node 1: Ctrl-] detaches"
line=$(row wide 1)
[ "${line:80:1}" = "│" ] || fail "100x30: no frame right of the screen: '$line'"
# 40x20: the left 40 columns while the cursor is there.
wait_shows narrow "ChAt REASON:"
row narrow 1 | grep -q "User:" || fail "40x20: no status bar on top"
# The reason runs past column 40: the view follows the cursor to the right.
printf 'abcdefghijklmnopqrstuvwxyz' >&3
wait_shows small "ChAt REASON:abcdefghijklmnopqrstuvwxyz"
wait_shows narrow "uvwxyz"
shows narrow "User:" && fail "40x20: the view did not follow the cursor"
# Larger again: the whole screen.
t resize-window -t narrow -x 80 -y 25
wait_shows narrow "ChAt REASON:abcdefghijklmnopqrstuvwxyz"
for _ in $(seq 50); do row narrow 1 | grep -q "User:" && break; sleep 0.1; done
row narrow 1 | grep -q "User:" || fail "80x25 after a resize: no status bar on top"
printf "\r" >&3
exec 3>&-
wait "$door" || fail "the door ended with $?"
for s in small wide narrow; do wait_shows "$s" "attach-ended"; done
echo "attach_sizes: all checks passed"
