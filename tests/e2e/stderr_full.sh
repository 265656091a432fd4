#!/usr/bin/env bash
# The door's standard error full and never drained: the door still ends on time
# (tests/e2e/lib/stderr_full.py).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/lib/stderr_full.py" "$BUILD" "$work"
