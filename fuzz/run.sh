#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build directory of their own (fuzz/build) and
# runs each for a while on its seed corpus. Not part of `make test`.
#
#   fuzz/run.sh [seconds per target, default 60] [target names...]
#
# New inputs the fuzzer finds go to fuzz/build/corpus/<name> (the seeds in
# fuzz/corpus/<name> stay as they are); crashes, hangs and sanitizer reports leave their
# input in fuzz/build/artifacts/<name>/, and the script ends with a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$here/build"
seconds="${1:-60}"
shift || true

command -v clang++ >/dev/null || { echo "fuzz/run.sh needs clang++ (scripts/install-deps)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DDOORKIT_FUZZ=ON -DDOORKIT_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz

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

failed=()
for target in "${targets[@]}"; do
  name="${target%_fuzz}"
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" "$corpus" "$here/corpus/$name" \
      -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      2>"$build/$name.log"; then
    failed+=("$target")
  fi
  grep -E '^#[0-9]+\s+(DONE|INITED)|^stat::(number_of_executed_units|average_exec_per_sec)' \
    "$build/$name.log" || true
  grep -E 'ERROR|fuzz check failed|SUMMARY' "$build/$name.log" | head -5 || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "failed: ${failed[*]} (inputs in $build/artifacts, logs in $build/*.log)" >&2
  exit 1
fi
