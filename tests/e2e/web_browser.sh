#!/usr/bin/env bash
# `doorkit web` in a real browser: Debian's chromium, headless, driven by puppeteer-core
# (web_lib/web_check.cjs), a door with no terminal behind socat (DOORKIT_COM1=stdio,telnet,
# DOORKIT_CONSOLE set), a real telnet caller under expect, the server on a loopback port.
# 1. A public address without --public is refused. Strangers: no token, a wrong token, a foreign Origin (another page in the sysop's own
#    browser, and a client that names one): 403, nothing of the board, no WebSocket. Bad
#    input: a huge message, a binary one, unknown keys and messages, 1000 connections at
#    once: each refused in words, the server and the door go on. A browser that stops
#    reading is dropped while another gets all of the node's drawing (8 MB, the door played
#    by the check on node 1's console before the call).
# 2. The sysop's page: the token moves into the cookie; the node's screen shows the title
#    and the reason as the caller types it; after Enter the node shows as paging (with the
#    reason) within 1 s, with a notification through the service worker; F1 from the page
#    answers the page with the line chat, a line goes each way; the hang-up button ends the call (the caller's
#    connection closed, NODE.1 status 0); the page's screen holds the door's screen dump,
#    glyphs and colours. Screenshots are kept in $BUILD/e2e-output/.
# 3. `doorkit web --new-token` beside it: the running server takes the new token, ends the
#    old one's sessions (the page says so) and refuses the old cookie.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
out="$BUILD/e2e-output"
work=$(mktemp -d)
web_pid=
socat_pid=
caller_pid=
check_pid=
cleanup() {
  for p in $check_pid $caller_pid $socat_pid $web_pid; do kill "$p" 2>/dev/null || true; done
  if [ -s "$work/door.pid" ]; then kill "$(cat "$work/door.pid")" 2>/dev/null || true; fi
  sleep 0.2
  [ -n "${KEEP_WORK:-}" ] && echo "work kept in $work" || rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*"
  for f in check.out caller.out caller.log web.out door.err; do
    [ -s "$work/$f" ] && { echo "--- $f:"; tail -c 3000 "$work/$f"; echo; }
  done
  exit 1
}

[ -d "$root/tools/doorkit/web/node_modules/puppeteer-core" ] ||
  fail "puppeteer-core is not installed (scripts/install-deps runs npm ci in tools/doorkit/web)"

node_status() { od -An -tu1 -j71 -N1 "$work/board/NODE.1" | tr -d ' '; }

. "$here/live_lib/board.sh"
make_board "$work/board" "$doorkit"
rm -f "$work/board/NODE.1"  # the node is idle until the call
mkdir -m 700 "$work/run"
mkdir -p "$out"
pattern="$work/run/console.%n"
reason="the modem is down"

console_door_script "$work" "$pager" "$pattern"

# The server, as the sysop starts it (its output no terminal: the token stays in its file).
web_port=$(free_port)
# An address other machines reach is refused without --public, before anything is made.
rc=0
said=$("$doorkit" web --board "$work/board" --listen "0.0.0.0:$web_port" --token-file "$work/token" 2>&1) || rc=$?
[ "$rc" = 1 ] && [[ $said == *"give --public to listen there"* ]] && [ ! -e "$work/token" ] ||
  fail "a public address without --public: exit $rc: $said"
ulimit -n 4096 2>/dev/null || true
DOORKIT_CONSOLE=$pattern "$doorkit" web --board "$work/board" --listen "127.0.0.1:$web_port" \
  --token-file "$work/token" > "$work/web.out" 2>&1 &
web_pid=$!
for _ in $(seq 100); do listening "$web_port" && break; sleep 0.05; done
listening "$web_port" || fail "doorkit web never listened on $web_port"
grep -q "serving on http://127.0.0.1:$web_port/ (the token is in $work/token)" "$work/web.out" ||
  fail "doorkit web said: $(cat "$work/web.out")"
[ "$(stat -c %a "$work/token")" = 600 ] || fail "the token file's mode is $(stat -c %a "$work/token")"
token=$(cat "$work/token")
! grep -q "$token" "$work/web.out" || fail "the token went to a log"

DOORKIT=$doorkit BOARD=$work/board TOKEN_FILE=$work/token CONSOLE_1=$work/run/console.1 \
  timeout -k 5 150 node "$here/web_lib/web_check.cjs" "http://127.0.0.1:$web_port" "$token" "$work" "$out" \
  "$work/board/NODE.1" "$work/door.dump" "$reason" > "$work/check.out" 2>&1 &
check_pid=$!
for _ in $(seq 900); do [ -f "$work/ready" ] && break; kill -0 "$check_pid" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/ready" ] || { wait "$check_pid" || true; check_pid=; fail "the browser's first checks: $(cat "$work/check.out")"; }

# The call: socat answers it and starts the door; the caller types once the page watches.
call_port=$(free_port)
socat "TCP-LISTEN:$call_port,bind=127.0.0.1,reuseaddr" "EXEC:$work/door.sh" &
socat_pid=$!
for _ in $(seq 100); do listening "$call_port" && break; sleep 0.05; done
listening "$call_port" || fail "socat never listened on $call_port"
timeout 90 expect "$here/web_lib/web_caller.exp" "$call_port" "$work" "$reason" > "$work/caller.out" &
caller_pid=$!

rc=0
wait "$check_pid" || rc=$?
check_pid=
[ "$rc" = 0 ] || fail "the browser: $(grep -m1 FAIL "$work/check.out" || tail -5 "$work/check.out")"
rc=0
wait "$caller_pid" || rc=$?
caller_pid=
[ "$rc" = 0 ] || fail "the caller: $(cat "$work/caller.out")"
for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.05; done
[ "$(node_status)" = 0 ] || fail "node status $(node_status) after the page's hang-up"
grep -q "Sysop hangup" "$work/door.dump" || fail "the door's last screen has no 'Sysop hangup.'"
kill -0 "$web_pid" || fail "doorkit web has gone"
echo "$(cat "$work/check.out"); screenshots in $out"
