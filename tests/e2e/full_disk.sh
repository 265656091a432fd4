#!/usr/bin/env bash
# The fault matrix's full-disk rows: the log and the capture on a small tmpfs with no room
# (tests/e2e/lib/full_disk.py). Mounting needs root: skipped with a message otherwise.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" != 0 ] || ! command -v mount > /dev/null; then
  echo "full_disk: needs root to mount a small tmpfs: skipped"
  exit 0
fi
failed=0
for what in log capture; do
  work=$(mktemp -d)
  python3 "$here/lib/full_disk.py" "$BUILD" "$work" "$what" || {
    failed=1
    sed 's/^/  stderr: /' "$work/stderr" 2> /dev/null | head -5
  }
  rm -rf "$work"
done
exit $failed
