#!/usr/bin/env bash
# The wall example door as twenty nodes run it at the same moment: each a program of its
# own, started by a DOOR.SYS alone (a local node, the sysop typing a line), all in the one
# directory that keeps WALL.TXT. Every line is kept, and a reader that keeps reading the
# file meanwhile never sees it torn.
set -euo pipefail
wall="$BUILD/examples/wall/wall"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
nodes=20
board="$work/board"
mkdir "$board"
printf 'Sam Sysop\tWelcome to the wall\n' > "$board/WALL.TXT"
# The starting gate: a pipe held open here, from which each node takes one byte.
mkfifo "$work/go"
exec 3<> "$work/go"

# DOOR.SYS for node N: a local node (COM0), the caller "Caller N".
door_sys() {
  for line in $(seq 52); do
    case $line in
      1) printf 'COM0:' ;; 2) printf 0 ;; 4) printf '%s' "$1" ;; 10) printf 'Caller %s' "$1" ;;
      15) printf 30 ;; 19) printf 60 ;; 20) printf GR ;; 21) printf 24 ;;
    esac
    printf '\r\n'
  done
}

pids=()
for n in $(seq "$nodes"); do
  mkdir "$work/$n"
  door_sys "$n" > "$work/$n/DOOR.SYS"
  printf 'line from node %s\r' "$n" > "$work/keys$n"
  (
    cd "$board"
    IFS= read -r -n 1 _ < "$work/go"  # every node waits for the same moment
    exec env -u KORVEX DOORKIT_LOCAL="keys:$work/keys$n" DOORKIT_SOUND=none \
      "$wall" --dropfile "$work/$n/DOOR.SYS" < /dev/null > "$work/out$n" 2> "$work/err$n"
  ) &
  pids+=($!)
done

# The reader: whole lines only, each one somebody wrote, never fewer than before.
python3 - "$board/WALL.TXT" "$nodes" "$work/reader.done" > "$work/reader.out" 2>&1 << 'PY' &
import os, sys
path, nodes, done = sys.argv[1], int(sys.argv[2]), sys.argv[3]
known = {"Sam Sysop\tWelcome to the wall\n"} | {
    f"Caller {n}\tline from node {n}\n" for n in range(1, nodes + 1)}
seen = 1
while True:
    finished = os.path.exists(done)
    with open(path, encoding="latin-1", newline="") as f:
        content = f.read()
    lines = content.splitlines(keepends=True)
    if any(line not in known for line in lines):
        sys.exit(f"torn: {content!r}")
    if len(lines) < seen:
        sys.exit(f"{len(lines)} lines after {seen}")
    seen = len(lines)
    if finished:
        sys.exit(0 if seen == nodes + 1 else f"{seen} lines at the end")
PY
reader=$!

printf "%${nodes}s" '' | tr ' ' x >&3  # all twenty start now
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || fail "node $((i + 1)): exit code $?: $(cat "$work/err$((i + 1))")"
done
exec 3>&-
touch "$work/reader.done"
wait "$reader" || fail "the reader: $(cat "$work/reader.out")"

[ "$(wc -l < "$board/WALL.TXT")" = $((nodes + 1)) ] || fail "WALL.TXT: $(cat "$board/WALL.TXT")"
for n in $(seq "$nodes"); do
  grep -qxF "$(printf 'Caller %s\tline from node %s' "$n" "$n")" "$board/WALL.TXT" ||
    fail "node $n's line is missing"
done
leftover=$(cd "$board" && ls | grep -v -e '^WALL\.TXT$' -e '^WALL\.TXT\.lock$' || true)
[ -z "$leftover" ] || fail "files left beside the wall: $leftover"
