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
  "$contrib/page-push-curl" 3 "$caller" "$reason" < /dev/null || fail "page-push-curl ended with $?"
python3 - "$work/curl.args" "$work/curl.stdin" << 'PY' || fail "curl arguments"
import sys
args = open(sys.argv[1], "rb").read().split(b"\0")[:-1]
assert args == [b"--silent", b"--show-error", b"--fail", b"--max-time", b"20", b"--header", b"@-",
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
echo "contrib_page: all checks passed"
