#!/usr/bin/env bash
# The fault matrix: the pager on every line form (stdio, fd:N, tcp:, a pseudo-terminal;
# raw on the kit's UART driver, ,telnet on the FOSSIL driver) meets every fault a caller
# or the host brings: a hang-up at the prompt, in the middle of a long display and in the
# middle of the page; a caller who stops reading for 5 s (every byte still arrives); a
# flood; SIGTERM, and SIGINT and SIGQUIT from outside; SIGHUP at the sysop's file-name
# prompt; SIGTSTP then SIGCONT with the sysop's terminal. Each row checks the exit code, NODE.1, the terminal put back and the
# time from the fault to the end (FAULT_BOUND_S, 2 s by default). Rows run side by side,
# each on a board of its own.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
case_py="$here/lib/fault_case.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lines="stdio stdio,telnet fd fd,telnet tcp tcp,telnet pty pty,telnet"
faults="prompt output page stop flood term int quit view tstp"

rows=()
for line in $lines; do
  for fault in $faults; do rows+=("$line $fault"); done
done

run_row() {
  local line=$1 fault=$2 dir
  dir=$(mktemp -d "$work/row.XXXXXX")
  timeout 120 python3 "$case_py" "$BUILD" "$dir" "$line" "$fault" || {
    echo "FAIL $line $fault (see below)"
    sed 's/^/  stderr: /' "$dir/stderr" 2>/dev/null | head -5
  }
}
export -f run_row
export BUILD work case_py

printf '%s\n' "${rows[@]}" | xargs -P "${FAULT_JOBS:-6}" -L 1 bash -c 'run_row "$0" "$1"' > "$work/results"
sort "$work/results"
if grep -q '^FAIL' "$work/results"; then
  echo "fault_matrix: $(grep -c '^FAIL' "$work/results") of ${#rows[@]} rows failed"
  exit 1
fi
echo "fault_matrix: all ${#rows[@]} rows passed"
