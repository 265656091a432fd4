#!/usr/bin/env bash
# Files the door writes with a symbolic link at their path, as a board owner who is not
# root could leave them for a door run as root: NODE.1 pointing at a root-only file in a
# root-only directory is replaced by the node's record, and the file keeps what it held;
# the log pointing there is not written (its errors are ignored); the capture pointing
# there is refused with one line and its run-time error.
set -euo pipefail
doorkit="$BUILD/tools/doorkit/doorkit"
pager="$BUILD/pager/pager"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

board="$work/board"
"$doorkit" init "$board" > /dev/null
sed -i 's/^port_speed = 0\b/port_speed = 38400/; s/^driver_kind = .*/driver_kind = 2/' "$board/board.toml"
"$doorkit" build "$board/board.toml" > /dev/null
mkdir -m 700 "$work/private"
printf 'root only\n' > "$work/private/secret"
chmod 600 "$work/private/secret"
ln -sf "$work/private/secret" "$board/NODE.1"
ln -sf "$work/private/secret" "$board/logs/LOG1.TXT"

# The caller on /dev/null is gone at once: the door ends as a lost carrier, writing NODE.1.
rc=0
(cd "$board" && KORVEX="$board" DOORKIT_COM1=stdio DOORKIT_LOCAL=none DOORKIT_SOUND=none \
  setsid "$pager" 1 < /dev/null > /dev/null 2> "$work/err") || rc=$?
[ "$rc" = 0 ] || fail "NODE.1 a link: exit code $rc: $(cat "$work/err")"
[ "$(cat "$work/private/secret")" = "root only" ] || fail "the link's target was written"
[ ! -L "$board/NODE.1" ] && [ "$(stat -c %s "$board/NODE.1")" = 106 ] ||
  fail "NODE.1 is not the node's record in place of the link"
[ "$failed" = 1 ] || echo "ok   NODE.1: the link replaced by the record, its target untouched"

# Capture on from the start, KORCAP.1 a link: refused, the target untouched.
sed -i 's/^capture_on = false/capture_on = true/' "$board/board.toml"
"$doorkit" build "$board/board.toml" > /dev/null
ln -sf "$work/private/secret" "$board/logs/KORCAP.1"
rc=0
(cd "$board" && KORVEX="$board" DOORKIT_COM1=stdio DOORKIT_LOCAL=none DOORKIT_SOUND=none \
  setsid "$pager" 1 < /dev/null > /dev/null 2> "$work/err") || rc=$?
said=$(cat "$work/err")
[ "$rc" = 3 ] && [ "$said" = "pager: Runtime error 3: Path not found ($board/logs\\KORCAP.1)" ] ||
  fail "KORCAP.1 a link: exit code $rc, said: $said"
[ "$(cat "$work/private/secret")" = "root only" ] || fail "the capture wrote through the link"
[ "$failed" = 1 ] || echo "ok   KORCAP.1: refused, $said"
exit $failed
