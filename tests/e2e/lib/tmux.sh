# Sourced by the whole-program checks that drive a terminal in tmux: a private tmux server
# in a scratch directory ($work), torn down on every way out, and the waits they share.
# The pane under test is the session "door".
work=$(mktemp -d)
sock="$work/tmux.sock"
t() { tmux -S "$sock" "$@"; }
cleanup() {
  t kill-server 2>/dev/null || true
  sleep 0.2  # the pane's output pipe lets go of its file
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  t capture-pane -p -t door 2>/dev/null || true
  exit 1
}

# Waits (up to TENTHS tenths of a second, default 150) until the pane shows a text.
wait_for() {
  local tenths=${2:-150}
  for _ in $(seq "$tenths"); do
    t capture-pane -p -t door | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}

# Clears the pane and waits until it shows a marker printed after the clear: a wait that
# follows sees only what the next command draws, never the screen a run before left. (The
# marker is printed by printf from two words, so the typed command line never matches it.)
fresh_pane() {
  local pane=${2:-door}
  t send-keys -t "$pane" "clear; printf 'fresh %s\\n' 'pane-$1'" Enter
  for _ in $(seq 150); do
    t capture-pane -p -t "$pane" | grep -qx -- "fresh pane-$1" && return 0
    sleep 0.1
  done
  fail "the pane was never cleared for '$1'"
}

wait_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 never appeared"
}
