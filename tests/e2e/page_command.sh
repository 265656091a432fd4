#!/usr/bin/env bash
# The sysop's page command with the real pager and a caller on its standard input and
# output (,utf8): the reason the caller types, with quotes, $(...), ;, a line feed, a tab
# and letters of the PC set, reaches the command as data in UTF-8 without the control
# characters, in its arguments and its environment; its output goes to the door's standard
# error, never to the caller, and the page keeps its pace. A command that hangs is ended
# 30 s after the page began, when the door has long finished. A missing command costs one
# line on standard error and the page goes on; a setting that is not an absolute path is
# refused at start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/live_lib/board.sh"
BUILD=$(cd "$BUILD" && pwd)
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  [ -f "$work/out/pid" ] && kill -KILL "$(cat "$work/out/pid")" 2> /dev/null || true
  [ -n "${KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
now() { date +%s.%N; }

make_board "$work/board" "$doorkit"
mkdir "$work/out" "$work/cwd"
cat > "$work/page" << EOF
#!/bin/sh
d='$work/out'
now() { date +%s.%N; }
now > "\$d/start"
printf '%s\0' "\$#" "\$@" > "\$d/args"
printf '%s\0' "\$DOORKIT_NODE" "\$DOORKIT_CALLER" "\$DOORKIT_REASON" > "\$d/env"
cat > "\$d/stdin"
echo "from the page command"
trap 'now > "\$d/term"; exit 0' TERM
sleep 100 &
echo \$! > "\$d/sleep"
echo \$\$ > "\$d/pid"
wait
EOF
chmod +x "$work/page"

# Runs the pager for one caller who types `reason` and Enter; the door's output, error and
# exit code go to NAME.out, NAME.err and NAME.rc.
run_pager() {
  local name=$1 command=$2 reason=$3
  mkfifo "$work/$name.in"
  (cd "$work/cwd" && rc=0 && KORVEX="$work/board" DOORKIT_COM1=stdio,utf8 DOORKIT_LOCAL=none \
    DOORKIT_SOUND="log:$work/$name.tones" DOORKIT_PAGE_COMMAND="$command" timeout 60 "$pager" 1 \
    < "$work/$name.in" > "$work/$name.out" 2> "$work/$name.err" || rc=$?
  echo $rc > "$work/$name.rc") &
  pids+=($!)
  exec 3> "$work/$name.in"
  printf '%s\r' "$reason" >&3
}
finish_pager() {
  local name=$1
  for _ in $(seq 300); do
    [ -s "$work/$name.rc" ] && break
    sleep 0.1
  done
  exec 3>&-
  [ "$(cat "$work/$name.rc" 2> /dev/null)" = 0 ] || fail "$name: exit code $(cat "$work/$name.rc" 2> /dev/null)"
}

# The hanging command; the caller's reason holds the shell's special characters.
typed=$(printf '"q" '"'"'a'"'"' $(touch ran); x\n\t\xc3\xbc\xc3\x9f')
run_pager hang "$work/page" "$typed"
finish_pager hang
door_end=$(now)
[ -s "$work/out/pid" ] || fail "the page command did not run"
expected_reason=$(printf '"q" '"'"'a'"'"' $(touch ran); x\xc3\xbc\xc3\x9f')
python3 - "$work/out" "$expected_reason" << 'PY' || fail "what the command received"
import sys
d, reason = sys.argv[1], sys.argv[2].encode()
args = open(d + "/args", "rb").read()
assert args == b"3\0" + b"1\0" + b"Ann Caller\0" + reason + b"\0", args
env = open(d + "/env", "rb").read()
assert env == b"1\0" + b"Ann Caller\0" + reason + b"\0", env
assert open(d + "/stdin", "rb").read() == b"", "stdin is not /dev/null"
PY
[ ! -e "$work/cwd/ran" ] || fail "the reason was run by a shell"
[ "$(cat "$work/hang.err")" = "from the page command" ] || fail "door stderr: $(cat "$work/hang.err")"
! grep -q "from the page command" "$work/hang.out" || fail "the command's output reached the caller"
grep -q "PlEASE WAit PAGiNG" "$work/hang.out" || fail "no page"
kill -0 "$(cat "$work/out/pid")" 2> /dev/null || fail "the command ended with the door"
# The page kept its pace beside the running command: 48 tones of 150 ms, one after another.
python3 - "$work/hang.tones" << 'PY' || fail "the page's tones"
import sys
ons = [float(l.split()[0]) for l in open(sys.argv[1]) if " on " in l]
assert len(ons) == 48, len(ons)
assert ons[-1] - ons[0] < 47 * 150 * 1.5, ons[-1] - ons[0]
PY

# While the hanging command waits out its 30 s: a missing command, and a malformed setting.
run_pager missing "$work/no-such-command" "need help"
finish_pager missing
[ "$(cat "$work/missing.err")" = "pager: DOORKIT_PAGE_COMMAND: $work/no-such-command: No such file or directory" ] ||
  fail "missing command: $(cat "$work/missing.err")"
grep -q "PlEASE WAit PAGiNG" "$work/missing.out" || fail "missing command: no page"
grep -q "dOSENt WhANt tO ChAt" "$work/missing.out" || fail "missing command: the page did not run out"
"$doorkit" show "$work/board/NODE.1" | grep -Eq '^ +71 status +6$' || fail "missing command: status"

rm -f "$work/board/NODE.1"
rc=0
KORVEX="$work/board" DOORKIT_LOCAL=none DOORKIT_SOUND=none DOORKIT_PAGE_COMMAND=page.sh \
  timeout 20 "$pager" 1 < /dev/null > /dev/null 2> "$work/bad.err" || rc=$?
[ "$rc" = 1 ] || fail "relative command: exit code $rc"
[ "$(cat "$work/bad.err")" = 'DOORKIT_PAGE_COMMAND: "page.sh" is not an absolute path' ] ||
  [ "$(cat "$work/bad.err")" = 'pager: DOORKIT_PAGE_COMMAND: "page.sh" is not an absolute path' ] ||
  fail "relative command: $(cat "$work/bad.err")"
[ ! -e "$work/board/NODE.1" ] || fail "relative command: the door ran"

# The hanging command is ended 30 s after it started, the door long gone by then.
for _ in $(seq 450); do
  [ -s "$work/out/term" ] && break
  sleep 0.1
done
[ -s "$work/out/term" ] || fail "the hanging command was not ended"
python3 - "$(cat "$work/out/start")" "$(cat "$work/out/term")" "$door_end" << 'PY' || fail "timing"
import sys
start, term, door_end = map(float, sys.argv[1:])
assert door_end < term, (door_end, term)
assert 29.5 <= term - start <= 40, term - start
PY
for _ in $(seq 50); do
  kill -0 "$(cat "$work/out/pid")" 2> /dev/null || break
  sleep 0.1
done
! kill -0 "$(cat "$work/out/pid")" 2> /dev/null || fail "the command still runs"
state=$(ps -o stat= -p "$(cat "$work/out/sleep")" || true)
[ -z "$state" ] || [ "${state:0:1}" = Z ] || fail "what the command started still runs"
echo "page_command: all checks passed"
