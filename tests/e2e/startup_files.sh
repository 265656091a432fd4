#!/usr/bin/env bash
# The board's files and the drop file as hostile boards leave them: a FIFO with no
# writer, a symlink to /dev/zero, a directory, a file nobody may read (mode 000; as root
# the door runs as nobody for these rows, since root reads any file), and too few
# descriptors to open one. Each row ends at once with its exit code and its one line on
# standard error naming the file it is about; each row with SIGTERM sent 50 ms after the
# start ends within a second of it.
set -euo pipefail
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

as_other=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv > /dev/null; then
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    echo "startup_files: no setpriv: the mode 000 rows are skipped"
  fi
fi

# A fresh board in $board with the node's files built; the row's damage comes after.
fresh_board() {
  board="$work/$1"
  "$doorkit" init "$board" > /dev/null
  "$doorkit" build "$board/board.toml" > /dev/null
  chmod -R a+rwX "$board"
}

# Runs the door on $board ($@ more arguments), at most 3 s (WAIT_TICKS hundredths); sets
# rc, err and took_ms.
# With TERM_AFTER set, SIGTERM follows the start by that many seconds.
run_door() {
  local start end pid
  start=$(date +%s%N)
  (cd "$board" && exec ${RUN_AS:+"${as_other[@]}"} env KORVEX="$board" DOORKIT_LOCAL=none \
    DOORKIT_SOUND=none ${LIMIT:+prlimit --nofile="$LIMIT"} "$pager" "$@" 1 \
    < /dev/null > /dev/null 2> "$work/err") &
  pid=$!
  if [ -n "${TERM_AFTER:-}" ]; then
    sleep "$TERM_AFTER"
    start=$(date +%s%N)
    kill -TERM "$pid" 2> /dev/null || true
  fi
  for _ in $(seq "${WAIT_TICKS:-300}"); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.01
  done
  end=$(date +%s%N)
  if kill -0 "$pid" 2> /dev/null; then
    kill -KILL "$pid" 2> /dev/null || true
  fi
  rc=0
  { wait "$pid"; } 2> /dev/null || rc=$?
  err=$(cat "$work/err")
  took_ms=$(((end - start) / 1000000))
}

# row NAME CODE LINE DAMAGE...: the damage is a command run on the fresh board.
row() {
  local name=$1 code=$2 line=$3 was=$failed
  failed=0
  shift 3
  fresh_board "$name"
  local drop=()
  [ -n "${DROP:-}" ] && drop=(--dropfile "$board/DOOR32.SYS")
  (cd "$board" && eval "$*")
  run_door "${drop[@]}"
  [ "$rc" = "$code" ] || fail "$name: exit code $rc, not $code ($took_ms ms; stderr: $err)"
  [ "$err" = "pager: ${line//@/$board}" ] || fail "$name: standard error: $err"
  [ "$took_ms" -lt 1000 ] || fail "$name: took $took_ms ms"
  TERM_AFTER=0.05 run_door "${drop[@]}"
  [ "$took_ms" -lt 1000 ] || fail "$name: SIGTERM at start-up: still running $took_ms ms later"
  [ "$failed" = 1 ] || echo "ok   $name: exit $code, $line"
  [ "$was" = 0 ] || failed=1
}

row config-fifo 1 '@\CONFIG.1 is not a regular file' 'rm CONFIG.1; mkfifo CONFIG.1'
row config-zero 1 '@\CONFIG.1 is not a regular file' 'rm CONFIG.1; ln -s /dev/zero CONFIG.1'
row config-dir 1 '@\CONFIG.1 is not a regular file' 'rm CONFIG.1; mkdir CONFIG.1'
row kordoor-fifo 1 '@\KORDOOR.1 is not a regular file' 'rm KORDOOR.1; mkfifo KORDOOR.1'
row kordoor-zero 1 '@\KORDOOR.1 is not a regular file' 'rm KORDOOR.1; ln -s /dev/zero KORDOOR.1'
row kordoor-dir 1 '@\KORDOOR.1 is not a regular file' 'rm KORDOOR.1; mkdir KORDOOR.1'
row strings-fifo 1 '@\STRS1.1 is not a regular file' 'rm STRS1.1; mkfifo STRS1.1'
row strings-zero 1 '@\STRS1.1 is not a regular file' 'rm STRS1.1; ln -s /dev/zero STRS1.1'
DROP=1 row drop-fifo 1 '@/DOOR32.SYS: is not a regular file' 'mkfifo DOOR32.SYS'
DROP=1 row drop-zero 1 '@/DOOR32.SYS: is not a regular file' 'ln -s /dev/zero DOOR32.SYS'
DROP=1 row drop-dir 1 '@/DOOR32.SYS: cannot be read: File access denied' 'mkdir DOOR32.SYS'

if [ "$(id -u)" != 0 ] || [ ${#as_other[@]} -gt 0 ]; then
  RUN_AS=1 row config-000 5 'Runtime error 5: File access denied (@\CONFIG.1)' 'chmod 000 CONFIG.1'
  RUN_AS=1 row kordoor-000 5 'Runtime error 5: File access denied (@\KORDOOR.1)' 'chmod 000 KORDOOR.1'
  RUN_AS=1 row strings-000 5 'Runtime error 5: File access denied (@\STRS1.1)' 'chmod 000 STRS1.1'
  RUN_AS=1 DROP=1 row drop-000 1 '@/DOOR32.SYS: cannot be read: File access denied' \
    'printf "0\r\n" > DOOR32.SYS; chmod 000 DOOR32.SYS'
fi

# Too few descriptors: whichever board file the door cannot open is the one named, with
# error 4, never another file and never "does not exist". Not in a sanitizer build, whose
# own checks need descriptors of their own (they read the process's memory map).
if grep -qs 'fsanitize' "$BUILD/CMakeCache.txt"; then
  echo "startup_files: a sanitizer build: the descriptor-limit rows are skipped"
  exit $failed
fi
fresh_board emfile
seen=0
for limit in $(seq 3 12); do
  LIMIT=$limit WAIT_TICKS=50 run_door
  case "$err" in
    "pager: Runtime error 4: Too many open files ($board\\"*")") seen=$((seen + 1)) ;;
    *"does not exist"* | *"Runtime error"*) fail "emfile: with $limit descriptors: $err" ;;
  esac
done
[ "$seen" -gt 0 ] || fail "emfile: no limit gave Runtime error 4"
echo "ok   emfile: $seen limits end with Runtime error 4 naming the file"
exit $failed
