#!/usr/bin/env bash
# The pager run as a sysop runs it on a local node: scripts/run-sample (what `make run`
# starts) on a scratch board, in tmux. The sysop's terminal shows the title art in its
# colours, the prompt, the reason on the art's fourth line, the animation and the closing
# message; the program ends with 0 and NODE.1 holding 6 (29 while the door runs). The
# speaker, recorded as a WAV file, plays 48 tones of 150 ms. A key during the animation
# stops it; a sysop who is not available is neither asked for nor paged.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
check="python3 $here/lib/pager_check.py"
. "$here/lib/tmux.sh"
board="$work/board"

# Waits for the run's exit code and checks it.
expect_exit() {
  local name=$1 code=$2
  for _ in $(seq 200); do
    [ -s "$work/$name.rc" ] && break
    sleep 0.1
  done
  [ -s "$work/$name.rc" ] || fail "$name: the door did not end"
  [ "$(cat "$work/$name.rc")" = "$code" ] || fail "$name: exit code $(cat "$work/$name.rc"), not $code"
}

node_status() { od -An -tu1 -j71 -N1 "$board/NODE.1" | tr -d ' '; }

# Starts the sample run in the pane with the given settings.
start() {
  local name=$1
  shift
  fresh_pane "$name"
  t send-keys -t door "sh -c 'env $* $root/scripts/run-sample $BUILD $board; echo \$? > $work/$name.rc'" Enter
}

t -f /dev/null new-session -d -x 80 -y 25 -s door "env PS1='$ ' bash --norc --noprofile"

# 1. A whole page: the sample board is made on the first run.
start page DOORKIT_SOUND=wav:$work/page.wav
wait_for "ChAt REASON:"
[ -f "$board/board.toml" ] || fail "run-sample made no board"
t capture-pane -e -p -t door > "$work/title.e"
$check title "$work/title.e" || fail "the title screen"
[ "$(node_status)" = 29 ] || fail "NODE.1 holds $(node_status) while the caller pages"
t send-keys -t door "help with a file, please" Enter
wait_for "PlEASE WAit PAGiNG Sam Keel"
t capture-pane -e -p -t door > "$work/reason.e"
$check reason "$work/reason.e" "help with a file, please" || fail "the reason on the sysop's screen"
shown=$($check frames "$work/reason.e" any) || fail "the first frames: $shown"
wait_for "i tHINK Sam Keel dOSENt WhANt tO ChAt With YOU :)"
expect_exit page 0
[ "$(node_status)" = 6 ] || fail "NODE.1 holds $(node_status) at the end"
t capture-pane -e -p -t door > "$work/end.e"
$check frames "$work/end.e" 48 || fail "the animation's 48 frames"
python3 "$here/lib/wav_tones.py" "$work/page.wav" > "$work/page.tones"
$check tones "$work/page.tones" || fail "the page's tones"

# 2. The sysop presses a key during the animation: no later frame, no later tone, no
# closing message; the key is never read (nothing shows it).
start stop DOORKIT_SOUND=log:$work/stop.log
wait_for "ChAt REASON:"
t send-keys -t door "quick question" Enter
wait_for "XxxX╫XxxX"
t send-keys -t door z
expect_exit stop 0
[ "$(node_status)" = 6 ] || fail "NODE.1 holds $(node_status) after a stopped page"
t capture-pane -e -p -t door > "$work/stop.e"
frames=$($check frames "$work/stop.e" any) || fail "the stopped animation: $frames"
tones=$($check log-tones "$work/stop.log")
[ "$frames" -lt 48 ] || fail "the key did not stop the animation"
# Frames 24 and 25 draw nothing, so a stop there shows frame 23 last.
if [ "$frames" = 23 ]; then
  [ "$tones" -ge 23 ] && [ "$tones" -le 25 ] || fail "$tones tones after frame 23"
else
  [ "$tones" = "$frames" ] || fail "$tones tones for $frames frames"
fi
t capture-pane -p -t door > "$work/stop.screen"
grep -q "dOSENt" "$work/stop.screen" && fail "the closing message after a key"
grep -q "z" "$work/stop.screen" && fail "the key that stopped the page was read"

# 3. The sysop is not available: no prompt, no paging, and still the normal end.
sed -i 's/^sysop_available = true/sysop_available = false/' "$board/board.toml"
start away DOORKIT_SOUND=log:$work/away.log
expect_exit away 0
[ "$(node_status)" = 6 ] || fail "NODE.1 holds $(node_status) when the sysop is away"
t capture-pane -p -t door > "$work/away.screen"
grep -qF "SORRY Sam Keel iS NOt At hOME" "$work/away.screen" || fail "no word that the sysop is away"
grep -q "ChAt REASON" "$work/away.screen" && fail "a prompt although the sysop is away"
[ ! -s "$work/away.log" ] || fail "tones although the sysop is away"
echo "pager_sysop: all checks passed"
