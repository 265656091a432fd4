#!/usr/bin/env bash
# The console path in another user's hands, run as three users (root in CI; skipped with a
# message otherwise): user B (uid 4242) listens first at a path in a shared sticky
# directory and sends a title, a clipboard write and text; user A (uid 4243) gets nothing
# from it: `doorkit attach` says whose it is and sends no key, `doorkit nodes` does not
# call it live. A's door never costs its caller the call for a console path: a shared
# directory, B's stale socket or B's file at the path each give one line and a run with
# no console, exit 0.
set -euo pipefail
if [ "$(id -u)" != 0 ] || ! command -v setpriv > /dev/null; then
  echo "console_peer: needs root and setpriv to run as two users: skipped"
  exit 0
fi
BUILD=$(cd "$BUILD" && pwd)
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${KEEP:-}" ] && trap - EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
as_b() { setpriv --reuid=4242 --regid=4242 --clear-groups "$@"; }
as_a() { setpriv --reuid=4243 --regid=4243 --clear-groups "$@"; }

mkdir -m 1777 "$work/shared"
# B's impostor: answers every connection with what a hostile console would draw, and
# logs every byte it is sent.
impostor='import os, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o666)
s.listen(8)
log = open(sys.argv[2], "ab", buffering=0)
while True:
    c, _ = s.accept()
    try:
        c.sendall(b"\x1b_doorkit-console rows=25\x1b\\\x1b]52;c;c2VjcmV0\x07\x1b]0;pwned\x07IMPOSTOR")
        c.settimeout(2)
        while True:
            d = c.recv(4096)
            if not d:
                break
            log.write(d)
    except OSError:
        pass
    c.close()'
touch "$work/shared/keys.log"
chmod 666 "$work/shared/keys.log"
setpriv --reuid=4242 --regid=4242 --clear-groups /usr/bin/python3 -c "$impostor" \
  "$work/shared/console.1" "$work/shared/keys.log" > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$work/shared/console.1" ] && break
  sleep 0.05
done

# A's attach: refused before a key is sent or a byte shown, whatever the terminal.
rc=0
out=$(as_a script -qec "printf 'secret-pw\r' | $doorkit attach $work/shared/console.1" /dev/null 2>&1) || rc=$?
sleep 0.5
said="doorkit attach: console at $work/shared/console.1 is served by uid 4242, not by a door of yours"
[ "$rc" = 1 ] || fail "attach to B's socket: exit code $rc"
printf '%s\n' "$out" | tr -d '\r' | grep -qxF "$said" || fail "attach to B's socket said: $out"
case "$out" in *IMPOSTOR* | *pwned*) fail "B's bytes reached A's terminal: $out" ;; esac
[ ! -s "$work/shared/keys.log" ] || fail "B got A's keys: $(cat "$work/shared/keys.log")"
[ "$failed" = 1 ] || echo "ok   attach: $said"

# A's list of nodes: B's socket is not A's live console.
"$doorkit" init "$work/board" > /dev/null
chmod -R a+rX "$work/board"
out=$(as_a env DOORKIT_CONSOLE="$work/shared/console.%n" "$doorkit" nodes --board "$work/board" 2>&1) || true
case "$out" in
  *"node 1: "*", console served by another user, not by a door of yours") ;;
  *) fail "nodes as A said: $out" ;;
esac
[ "$failed" = 1 ] || echo "ok   nodes: ${out##*$'\n'}"

# A's door on a board of A's own.
mkdir "$work/a"
cp -r "$work/board" "$work/a/board"
sed -i "s|$work/board|$work/a/board|g; s/^port_speed = 0\b/port_speed = 38400/" "$work/a/board/board.toml"
chown -R 4243:4243 "$work/a"
as_a "$doorkit" build "$work/a/board/board.toml" > /dev/null
mkdir -m 700 "$work/a/run"
chown 4243:4243 "$work/a/run"
# B's stale sockets (one any user may connect to), and B's file, at paths in A's own directory (put there by root).
as_b /usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/shared/stale"
mv "$work/shared/stale" "$work/a/run/console.2"
as_b /usr/bin/python3 -c 'import os, socket, sys
socket.socket(socket.AF_UNIX).bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)' "$work/shared/open-stale"
mv "$work/shared/open-stale" "$work/a/run/console.4"
as_b touch "$work/shared/file"
mv "$work/shared/file" "$work/a/run/console.3"
while IFS='|' read -r pattern said; do
  rc=0
  out=$(cd "$work/a/board" && as_a env KORVEX="$work/a/board" DOORKIT_CONSOLE="$pattern" DOORKIT_COM1=stdio \
    DOORKIT_LOCAL=none DOORKIT_SOUND=none setsid "$pager" 1 < /dev/null 2>&1 > /dev/null) || rc=$?
  [ "$rc" = 0 ] && [ "$out" = "pager: DOORKIT_CONSOLE: $said; this run has no console"$'\n'"pager: Lost carrier" ] ||
    fail "A's door with DOORKIT_CONSOLE=$pattern: exit code $rc, said: $out"
  [ "$failed" = 1 ] || echo "ok   door: $said"
done << EOF
$work/shared/console.1|$work/shared is writable by other users (the socket belongs beside the board or in the user's runtime directory)
$work/a/run/console.2|$work/a/run/console.2: permission denied
$work/a/run/console.3|$work/a/run/console.3 exists and is not a socket
$work/a/run/console.4|$work/a/run/console.4 is held by another user's socket
EOF
exit $failed
