#!/usr/bin/env bash
# `make docs` as a door author runs it: the API reference builds without a warning from
# doxygen, every public call kit/README.md lists has its documentation (else the build
# fails, naming it), and the reference opens on the guide, docs/writing-a-door.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$root/scripts/make-docs" "$work" > "$work/out" 2>&1 || fail "make docs: $(cat "$work/out")"
html="$work/docs/html"
grep -q "<title>door kit: Writing a door</title>" "$html/index.html" || fail "the main page"
for call in RunDoor DoorStartup InputLine CallerName OnDoorEnd; do
  grep -q ">$call<" "$html/namespacekit.html" || fail "kit::$call is not in the reference"
done
grep -q ">FromUtf8<" "$html/namespacetext.html" || fail "text::FromUtf8 is not in the reference"
echo "docs: all checks passed"
