#!/usr/bin/env bash
# The board files and the sound file when the disk is full: NODE.1 on a full file system
# keeps the status written before (never empty or torn), and a sound log that cannot be
# written is one line on standard error while the pager goes on to its normal end.
set -euo pipefail
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$doorkit" init "$work/board" > /dev/null || fail "doorkit init"
"$doorkit" build "$work/board/board.toml" > /dev/null || fail "doorkit build"

# The sysop's keys: a reason, Enter, and a key that stops the page after its first tone.
printf 'x\rk' > "$work/keys"

# A sound log on a device that takes no byte: one line, and the pager ends normally.
rc=0
KORVEX="$work/board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=log:/dev/full \
  timeout 30 "$pager" 1 < /dev/null > /dev/null 2> "$work/err" || rc=$?
[ "$rc" = 0 ] || fail "pager with a full sound log ended with $rc: $(cat "$work/err")"
[ "$(wc -l < "$work/err")" = 1 ] || fail "stderr: $(cat "$work/err")"
grep -qx 'DOORKIT_SOUND: log:/dev/full cannot be written (No space left on device): the sound is not recorded from here on' \
  "$work/err" || fail "stderr: $(cat "$work/err")"
"$doorkit" show "$work/board/NODE.1" | grep -Eq '^ +71 status +6$' || fail "status 6 not written"

# A run killed (SIGKILL) at any moment leaves NODE.1 whole: the status before or the new
# one, 106 bytes, never missing, short or torn. The kills land all over the start, the
# prompt and the page.
for i in $(seq 0 39); do
  KORVEX="$work/board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none \
    "$pager" 1 < /dev/null > /dev/null 2>&1 &
  pid=$!
  sleep "0.00$((i % 10))$((i / 10 * 3))"
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  size=$(stat -c %s "$work/board/NODE.1" 2> /dev/null || echo missing)
  [ "$size" = 106 ] || fail "NODE.1 after a kill $i: $size bytes"
  "$doorkit" show "$work/board/NODE.1" | grep -Eq '^ +71 status +(6|29)$' ||
    fail "NODE.1 after a kill $i: $("$doorkit" show "$work/board/NODE.1" | grep status)"
done
rm -f "$work"/board/.NODE.1.*

# NODE.1 on a full file system: a small tmpfs of our own, in a mount namespace.
if ! unshare -rm true 2> /dev/null; then
  echo "board files e2e ok (no mount namespace here: full-disk check skipped)"
  exit 0
fi
# Run once with the NODE.1 of the run before, once with none: the first keeps it whole, the
# second leaves none at all (an empty NODE.1 is what the board must never find).
cp "$work/board/NODE.1" "$work/node.before"
cat > "$work/full.sh" << 'SH'
set -eu
work=$1 pager=$2
mkdir "$work/mnt"
mount -t tmpfs -o size=2m tmpfs "$work/mnt"
for run in kept none; do
  cp -a "$work/board" "$work/mnt/$run"
  [ "$run" = none ] && rm "$work/mnt/$run/NODE.1"
done
dd if=/dev/zero of="$work/mnt/filler" bs=4k 2> /dev/null || true  # until the disk is full
for run in kept none; do
  rc=0
  KORVEX="$work/mnt/$run" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none \
    timeout 30 "$pager" 1 < /dev/null > /dev/null 2>&1 || rc=$?
  echo "$rc" > "$work/$run.rc"
  ls -A "$work/mnt/$run" > "$work/$run.ls"
done
cp "$work/mnt/kept/NODE.1" "$work/node.after"
SH
unshare -rm bash "$work/full.sh" "$work" "$pager" || fail "full-disk run could not be set up"
for run in kept none; do
  [ "$(cat "$work/$run.rc")" = 0 ] || fail "pager on a full disk ($run) ended with $(cat "$work/$run.rc")"
  if grep -q '^\.' "$work/$run.ls"; then fail "temporary files left: $(cat "$work/$run.ls")"; fi
done
cmp -s "$work/node.before" "$work/node.after" ||
  fail "NODE.1 on a full disk is $(stat -c %s "$work/node.after") bytes, not the status before"
if grep -qx 'NODE.1' "$work/none.ls"; then fail "a full disk left an empty NODE.1"; fi
echo "board files e2e ok"
