#!/usr/bin/env bash
# A big ANSI display to a caller whose line is a FIFO the door opened for both ways, beside
# the same display to a caller on a socket, in turns in one run: whole door processes
# (display_bench --door) from the start to the caller's last byte.
#   bench/fifo_line_bench.sh [BUILD_DIR] [PAIRS] [OTHER_DISPLAY_BENCH...]
# Each OTHER_DISPLAY_BENCH (an older build's bench/display_bench, say) is measured in the
# same turns.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${BUILD:-$here/../build}}" && pwd)
bench="$build/bench/display_bench"
[ -x "$bench" ] || { echo "no $bench: build with DOORKIT_BENCH=ON first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/lib/fifo_line_bench.py" "$work" "${2:-20}" "$bench" "${@:3}"
