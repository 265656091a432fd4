#!/usr/bin/env bash
# A door's caller through Debian's telnet client (under expect), through socat on a
# loopback port, the door (keytry) on DOORKIT_COM1=stdio,telnet: the door learns the
# client's window size (NAWS) and its resize, and reads Up, F1, Home and a lone ESC as
# keys. With ,auto the door asks the caller's terminal at its start: a terminal that shows
# UTF-8 gets the translation (the typed U+00E9 is one key, 82h), one that does not gets
# the bytes as they are (two keys).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
board="$work/board"
socat_pid=
cleanup() {
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null || true
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$BUILD/tools/doorkit/doorkit" init "$board" >/dev/null
sed -i 's/^port_speed = 0\b/port_speed = 38400/; s/^driver_kind = .*/driver_kind = 2/' \
  "$board/board.toml"
"$BUILD/tools/doorkit/doorkit" build "$board/board.toml" >/dev/null

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
listening() { grep -qi ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp; }

# One call: socat answers it and starts keytry with the line flags given; the caller's
# terminal answers the door's probe as TERMINAL says.
call() {
  local name=$1 flags=$2 terminal=$3
  cat > "$work/$name.sh" <<DOOR
#!/bin/sh
cd "$board"
KORVEX="$board" DOORKIT_COM1="stdio,telnet$flags" DOORKIT_LOCAL=none DOORKIT_SOUND=none \
  exec "$BUILD/tools/keytry/keytry" 1 2> "$work/$name.err"
DOOR
  chmod +x "$work/$name.sh"
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "SYSTEM:$work/$name.sh" &
  socat_pid=$!
  for _ in $(seq 100); do
    listening && break
    sleep 0.05
  done
  listening || fail "socat does not listen on $port"
  expect "$here/lib/keys_caller.exp" "$port" "$terminal" > "$work/$name.out" ||
    fail "$name: $(cat "$work/$name.out") $(cat "$work/$name.err" 2>/dev/null)"
  wait "$socat_pid" 2>/dev/null || true
  socat_pid=
}

# What every call reads the same: the sizes and the keys (Up, F1, Home, ESC), then q.
keys_common="size 100x40
key 73 00
size 132x50
key 00 48
key 00 3B
key 00 47
key 1B 00"

call naws "" none
expected="$keys_common
key C3 00
key A9 00
key 71 00"
[ "$(cat "$work/naws.out")" = "$expected" ] || fail "naws: got $(cat "$work/naws.out")"

call auto-utf8 ",auto" utf8
expected="$keys_common
key 82 00
key 71 00"
[ "$(cat "$work/auto-utf8.out")" = "$expected" ] || fail "auto utf8: got $(cat "$work/auto-utf8.out")"

call auto-cp437 ",auto" cp437
expected="$keys_common
key C3 00
key A9 00
key 71 00"
[ "$(cat "$work/auto-cp437.out")" = "$expected" ] || fail "auto cp437: got $(cat "$work/auto-cp437.out")"
echo "caller_keys: NAWS and its resize, the keys, auto with a UTF-8 and a PC terminal"
