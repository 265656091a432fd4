#!/usr/bin/env bash
# docs/boards.md as written: every command block that can run here runs (in a scratch
# directory standing for /), its scripts are written where it says and started as a board
# starts them, and each block that cannot run here says why.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "$BUILD" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/lib/doc_blocks.py" "$here/../../docs/boards.md" "$work/root" "$BUILD" ||
  { echo "FAIL: docs/boards.md"; exit 1; }
echo "docs_boards: all checks passed"
