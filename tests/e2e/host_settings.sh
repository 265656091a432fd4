#!/usr/bin/env bash
# The sysop-side settings without a terminal: keys from a file and from a named pipe, a
# node with no local keyboard ended by SIGTERM, the sound log and WAV file, the screen
# dump, and malformed values refused before anything else.
set -euo pipefail
bin="$BUILD/tools/hosttry/hosttry"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# Keys from a file: F1, a tone, the lights, then q.
printf 's\x00\x3bl\x00\x2dq' > "$work/keys"
rc=0
DOORKIT_LOCAL=keys:$work/keys DOORKIT_SOUND=log:$work/sound.log DOORKIT_SCREEN_DUMP=$work/dump \
  timeout 20 "$bin" < /dev/null || rc=$?
[ "$rc" = 0 ] || fail "keys file run ended with $rc"
head -1 "$work/dump" | grep -qx 'rows=25 cursor=1,16 border=0 lights=CnS' || fail "dump header: $(head -1 "$work/dump")"
for k in 'key 73' 'key 00 3B' 'key 6C' 'key 00 2D' 'key 71'; do
  grep -qx "$k *" "$work/dump" || fail "dump lacks '$k'"
done
# The tone: on at 440 Hz, off about 50 ms later, times in milliseconds since the start.
python3 - "$work/sound.log" <<'PY' || fail "sound log"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 2, lines
on = re.fullmatch(r"(\d+\.\d+) on 440", lines[0])
off = re.fullmatch(r"(\d+\.\d+) off", lines[1])
assert on and off, lines
gap = float(off.group(1)) - float(on.group(1))
assert 49 <= gap < 1000, gap
assert float(on.group(1)) < 10000, "not since the process started"
PY

# The same tone recorded as a WAV file.
printf 'sq' > "$work/keys2"
DOORKIT_LOCAL=keys:$work/keys2 DOORKIT_SOUND=wav:$work/tone.wav timeout 20 "$bin" < /dev/null ||
  fail "wav run"
python3 - "$work/tone.wav" <<'PY' || fail "wav file"
import struct, sys, wave
w = wave.open(sys.argv[1])
assert (w.getnchannels(), w.getsampwidth()) == (1, 2), w.getparams()
rate, n = w.getframerate(), w.getnframes()
samples = struct.unpack("<%dh" % n, w.readframes(n))
loud = [i for i, s in enumerate(samples) if s != 0]
assert loud, "no tone recorded"
ms = (loud[-1] - loud[0] + 1) * 1000.0 / rate
assert 45 <= ms < 1000, ms
# 440 Hz: the level changes sign 880 times a second while on.
flips = sum(1 for a, b in zip(samples[loud[0]:loud[-1]], samples[loud[0] + 1:loud[-1] + 1]) if a != b)
assert abs(flips / (ms / 1000.0) - 880) < 60, flips
PY

# Keys from a named pipe, read as they arrive: the program waits, then ends on x.
mkfifo "$work/fifo"
DOORKIT_LOCAL=keys:$work/fifo DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/fifo.dump \
  timeout 20 "$bin" < /dev/null &
pid=$!
sleep 0.3
printf '\x00\x3b' > "$work/fifo"  # one writer
sleep 0.2
printf 'x' > "$work/fifo"         # and a later one
rc=0
wait $pid || rc=$?
[ "$rc" = 3 ] || fail "pipe run ended with $rc"
grep -qx 'key 00 3B *' "$work/fifo.dump" || fail "pipe keys lost"

# No local keyboard: only SIGTERM (the caller gone) ends it, through its own path.
DOORKIT_LOCAL=none DOORKIT_SOUND=none DOORKIT_SCREEN_DUMP=$work/none.dump \
  timeout 20 "$bin" < /dev/null &
pid=$!
# The signal is sent once the program has its handler (a slow start would meet the
# default action instead).
child=
for _ in $(seq 200); do
  child=$(pgrep -P $pid) && (($(printf '%d' "0x$(awk '/^SigCgt/ {print $2}' "/proc/$child/status")") & 1 << 14)) && break
  child=
  sleep 0.05
done
[ -n "$child" ] || fail "the program under timeout never took SIGTERM"
# A program that never asks for the sound device never maps the sound library.
[ -r "/proc/$child/maps" ] || fail "no maps for $child"
! grep -q libasound "/proc/$child/maps" || fail "DOORKIT_SOUND=none mapped the sound library"
kill -TERM "$child"  # timeout passes a signal on to its whole group: a second one could meet the ended program
rc=0
wait $pid || rc=$?
[ "$rc" = 2 ] || fail "SIGTERM run ended with $rc"
grep -q '^caller gone' "$work/none.dump" || fail "SIGTERM did not end through the program's path"

# Malformed values: exit code 1 and one line, the program's name then the variable, and
# nothing done.
check_malformed() {
  local var=$1 value=$2
  local rc=0
  env DOORKIT_LOCAL=none DOORKIT_SCREEN_DUMP=$work/bad.dump "$var=$value" \
    timeout 20 "$bin" < /dev/null > "$work/out" 2> "$work/err" || rc=$?
  [ "$rc" = 1 ] || fail "$var=$value: exit code $rc"
  [ "$(wc -l < "$work/err")" = 1 ] || fail "$var=$value: stderr $(cat "$work/err")"
  grep -q "^hosttry: $var: " "$work/err" || fail "$var=$value: stderr $(cat "$work/err")"
  [ ! -e "$work/bad.dump" ] || fail "$var=$value: a dump was written"
}
check_malformed DOORKIT_ROWS 43
check_malformed DOORKIT_LOCAL screen
check_malformed DOORKIT_LOCAL "keys:$work/missing"
check_malformed DOORKIT_SOUND speaker
check_malformed DOORKIT_SOUND "wav:$work/no/such/dir.wav"
check_malformed DOORKIT_DRIVES "C:/srv"
echo "host_settings: all checks passed"
