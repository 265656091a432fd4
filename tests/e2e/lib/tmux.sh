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

wait_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 never appeared"
}
