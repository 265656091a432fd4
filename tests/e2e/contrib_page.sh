#!/usr/bin/env bash
# The page commands in contrib/ as the door starts them (the node, the caller's name and the
# reason as arguments), with notify-send and curl replaced by recorders on PATH: each text
# arrives as one argument, nothing of it is run, markup in the reason is shown as text, and
# the push token travels on curl's standard input, not in its arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
contrib=$(cd "$here/../../contrib" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir "$work/bin"
for tool in notify-send curl; do
  cat > "$work/bin/$tool" << EOF
#!/bin/sh
printf '%s\0' "\$@" > '$work/$tool.args'
cat > '$work/$tool.stdin'
EOF
  chmod +x "$work/bin/$tool"
done
reason='<b>x</b> & $(touch ran); "q" '"'"'a'"'"' -n'
caller='-Ann Caller'
cd "$work"

PATH="$work/bin:$PATH" "$contrib/page-notify-send" 3 "$caller" "$reason" < /dev/null ||
  fail "page-notify-send ended with $?"
python3 - "$work/notify-send.args" << 'PY' || fail "notify-send arguments"
import sys
args = open(sys.argv[1], "rb").read().split(b"\0")[:-1]
assert args == [b"--urgency=critical", b"--app-name=pager", b"--",
                b"Node 3: -Ann Caller is paging",
                b"&lt;b&gt;x&lt;/b&gt; &amp; $(touch ran); \"q\" 'a' -n"], args
PY

# Without its address the push says so and fails, sending nothing.
rc=0
env -u PAGE_PUSH_URL PATH="$work/bin:$PATH" "$contrib/page-push-curl" 3 "$caller" "$reason" \
  < /dev/null 2> "$work/err" || rc=$?
[ "$rc" != 0 ] && grep -q PAGE_PUSH_URL "$work/err" || fail "push without an address: $rc"
[ ! -e "$work/curl.args" ] || fail "push without an address ran curl"

printf 'PAGE_PUSH_URL=http://127.0.0.1:9/page\nPAGE_PUSH_TOKEN=s3cret $(x)\n' > "$work/push.conf"
PAGE_PUSH_CONFIG="$work/push.conf" PATH="$work/bin:$PATH" \
  "$contrib/page-push-curl" 3 "$caller" "$reason" < /dev/null 2> "$work/fake.err" ||
  fail "page-push-curl ended with $?"
python3 - "$work/curl.args" "$work/curl.stdin" << 'PY' || fail "curl arguments"
import sys
args = open(sys.argv[1], "rb").read().split(b"\0")[:-1]
assert args == [b"--silent", b"--fail", b"--max-time", b"20", b"--header", b"@-",
                b"--output", b"/dev/null", b"--write-out", b"%{http_code}",
                b"--data-urlencode", b"title=Node 3: -Ann Caller is paging",
                b"--data-urlencode", b"message=<b>x</b> & $(touch ran); \"q\" 'a' -n",
                b"--url", b"http://127.0.0.1:9/page"], args
assert open(sys.argv[2], "rb").read() == b"Authorization: Bearer s3cret $(x)\n"
PY
[ ! -e "$work/ran" ] || fail "a reason was run"

# With the door's web link the push carries it as the message's link.
DOORKIT_WEB_LINK="https://bbs.example.org/?node=3" PAGE_PUSH_URL=http://127.0.0.1:9/page \
  PATH="$work/bin:$PATH" "$contrib/page-push-curl" 3 "$caller" "$reason" < /dev/null ||
  fail "page-push-curl with a link ended with $?"
python3 - "$work/curl.args" << 'PY' || fail "curl arguments with a link"
import sys
args = open(sys.argv[1], "rb").read().split(b"\0")[:-1]
assert args[-4:] == [b"--data-urlencode", b"url=https://bbs.example.org/?node=3",
                     b"--url", b"http://127.0.0.1:9/page"], args
PY

# The real curl against a service that answers "ok": the reply's body goes nowhere, its
# status is one line on standard error; a service that fails is one line too.
python3 - "$work/port" << 'PY' &
import http.server, sys
class Reply(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers["Content-Length"]))
        code = 500 if self.path == "/broken" else 200
        self.send_response(code)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Reply)
open(sys.argv[1] + ".tmp", "w").write(str(server.server_address[1]))
import os; os.rename(sys.argv[1] + ".tmp", sys.argv[1])
for _ in range(2):
    server.handle_request()
PY
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
PAGE_PUSH_URL="http://127.0.0.1:$port/page" "$contrib/page-push-curl" 3 "$caller" "$reason" \
  < /dev/null > "$work/out" 2> "$work/err" || fail "a real push ended with $?"
[ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "page-push-curl: node 3: pushed (HTTP 200)" ] ||
  fail "a real push: out '$(cat "$work/out")', err '$(cat "$work/err")'"
rc=0
PAGE_PUSH_URL="http://127.0.0.1:$port/broken" "$contrib/page-push-curl" 3 "$caller" "$reason" \
  < /dev/null > "$work/out" 2> "$work/err" || rc=$?
[ "$rc" = 1 ] && [ ! -s "$work/out" ] &&
  [ "$(cat "$work/err")" = "page-push-curl: node 3: the push failed (HTTP 500, curl exit 22)" ] ||
  fail "a failed push: $rc, out '$(cat "$work/out")', err '$(cat "$work/err")'"
wait "$server"
echo "contrib_page: all checks passed"
