#!/usr/bin/env bash
# Out of memory under an address-space limit, where a handler can take it and where none
# can (std::terminate): one line on standard error and run-time error 203, never an abort.
# The pager under the limit with a caller who floods telnet requests ends as any run does.
# Not for a sanitizer build, which cannot run under an address-space limit.
set -euo pipefail
if grep -qs 'fsanitize' "$BUILD/CMakeCache.txt"; then
  echo "memory_limit: a sanitizer build: skipped"
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for key in m n; do
  printf '%s' "$key" > "$work/keys"
  rc=0
  DOORKIT_LOCAL=keys:$work/keys DOORKIT_SOUND=none timeout 20 \
    prlimit --as=$((128 * 1024 * 1024)) "$BUILD/tools/hosttry/hosttry" < /dev/null \
    > /dev/null 2> "$work/err" || rc=$?
  said=$(cat "$work/err")
  if [ "$rc" = 203 ] && [ "$said" = "hosttry: Runtime error 203: Heap overflow error" ]; then
    echo "ok   out of memory ($key): exit 203, $said"
  else
    echo "FAIL: out of memory ($key): exit code $rc, said: $said"
    failed=1
  fi
done
# The telnet storm under 64 MB: the answers are bounded, so the run ends as a lost carrier.
LIMIT_AS=$((64 * 1024 * 1024)) python3 "$here/lib/telnet_storm.py" "$BUILD" "$work" 50 || failed=1
exit $failed
