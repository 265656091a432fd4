#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build directory of their own (fuzz/build) and
# runs each for a while on its seed corpus, several targets at a time.
#
#   fuzz/run.sh [seconds per target, default 60] [target names...]
#
# FUZZ_JOBS: targets run at once (default: half the cores, at most 4).
# FUZZ_BUILD: the build directory (default fuzz/build), so a long run can keep its own
# build while the sources change.
#
# New inputs the fuzzer finds go to $FUZZ_BUILD/corpus/<name> (the seeds in
# fuzz/corpus/<name> stay as they are); crashes, hangs and sanitizer reports leave their
# input in $FUZZ_BUILD/artifacts/<name>/, and the script ends with a failure. The last
# lines of each target's log (executions, coverage) are printed when it ends.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${FUZZ_BUILD:-$here/build}"
seconds="${1:-60}"
shift || true
cores=$(nproc)
jobs="${FUZZ_JOBS:-$(((cores + 1) / 2 < 4 ? (cores + 1) / 2 : 4))}"

command -v clang++ >/dev/null || { echo "fuzz/run.sh needs clang++ (scripts/install-deps)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DDOORKIT_FUZZ=ON -DDOORKIT_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz -j "$jobs" | tail -1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

# Records fill whole CONFIG images; the other inputs stay small, as their seeds are.
max_len() {
  case "$1" in
    records_fuzz) echo 10000 ;;
    startup_fuzz) echo 12000 ;;
    *) echo 4096 ;;
  esac
}

# The targets' board directories; a crashed run leaves its own behind here.
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"

# One target's run; its summary goes to $build/<name>.summary.
fuzz_one() {
  local target="$1" name="${1%_fuzz}"
  local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
  local log="$build/$name.log" rc=0
  mkdir -p "$corpus" "$artifacts"
  "$build/fuzz/$target" "$corpus" "$here/corpus/$name" \
    -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    2>"$log" || rc=$?
  {
    echo "== $target: ${seconds}s, exit $rc"
    grep -E '^#[0-9]+\s+(DONE|INITED)|^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
    grep -E 'ERROR|fuzz check failed|SUMMARY' "$log" | head -5 || true
  } >"$build/$name.summary"
  return "$rc"
}

# As many targets at once as FUZZ_JOBS says; each one's summary as it ends.
declare -A running=()
failed=()
wait_one() {
  local pid rc=0
  wait -n -p pid "${!running[@]}" || rc=$?
  local target="${running[$pid]}"
  unset "running[$pid]"
  [ "$rc" -eq 0 ] || failed+=("$target")
  cat "$build/${target%_fuzz}.summary"
}
for target in "${targets[@]}"; do
  [ ${#running[@]} -ge "$jobs" ] && wait_one
  fuzz_one "$target" &
  running[$!]="$target"
done
while [ ${#running[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -ne 0 ]; then
  echo "failed: ${failed[*]} (inputs in $build/artifacts, logs in $build/*.log)" >&2
  exit 1
fi
