#!/usr/bin/env bash
# A telnet caller who floods the door with option requests and never reads the answers:
# the door's memory stays flat (tests/e2e/lib/telnet_storm.py).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/lib/telnet_storm.py" "$BUILD" "$work" || {
  sed 's/^/  stderr: /' "$work/stderr" 2>/dev/null | head -5
  exit 1
}
