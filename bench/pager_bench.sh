#!/usr/bin/env bash
# What one pager run costs, measured on the real program with a caller on stdio (pipes):
#   - time from the start of the process to the first byte on the caller's line, beside a
#     minimal C program that writes one byte, started the same way in the same run;
#   - peak memory (resident set, VmHWM) of the door's own process over a whole page, read
#     from /proc while it runs (the harness's own memory never counts);
#   - the CPU the whole run uses: a caller who sits at the prompt, then the 48 frames.
#   bench/pager_bench.sh [BUILD_DIR] [STARTS]      (defaults: build, 20)
# Not a test: it prints figures and checks nothing but that the runs end normally.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
starts=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

here=$(cd "$(dirname "$0")" && pwd)
cc -O2 -o "$work/first_byte" "$here/ref/first_byte.c"
"$build/tools/doorkit/doorkit" init "$work/board" >/dev/null
sed -i 's/^port_speed = 0\b/port_speed = 38400/' "$work/board/board.toml"
"$build/tools/doorkit/doorkit" build "$work/board/board.toml" >/dev/null

KORVEX="$work/board" DOORKIT_COM1=stdio DOORKIT_LOCAL=none DOORKIT_SOUND=${DOORKIT_SOUND:-none} \
  python3 - "$build/pager/pager" "$starts" "$work/first_byte" <<'EOF'
import os
import statistics
import subprocess
import sys
import threading
import time

pager, starts, first_byte = sys.argv[1], int(sys.argv[2]), sys.argv[3]


class PeakMemory:
    """VmHWM of a running process, read from /proc every few milliseconds until it ends."""

    def __init__(self, pid):
        self.pid, self.kb = pid, 0
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        while True:
            try:
                with open(f"/proc/{self.pid}/status") as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            self.kb = max(self.kb, int(line.split()[1]))
                        if line.startswith("State:") and line.split()[1] == "Z":
                            return
            except OSError:
                return
            time.sleep(0.005)

    def peak(self):
        self.thread.join()
        return self.kb


def start(argv=None):
    t0 = time.perf_counter()
    p = subprocess.Popen(argv or [pager, "1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         bufsize=0)
    first = os.read(p.stdout.fileno(), 1)
    t1 = time.perf_counter()
    if not first:
        sys.exit("the door sent nothing")
    return p, (t1 - t0) * 1000, first


def read_until(p, data, marker):
    while marker not in data:
        chunk = os.read(p.stdout.fileno(), 4096)
        if not chunk:
            sys.exit(f"the door ended before {marker!r}")
        data += chunk
    return data


def finish(p, data):
    while chunk := os.read(p.stdout.fileno(), 4096):
        data += chunk
    _, status, usage = os.wait4(p.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"the door ended with {code}")
    return data, usage


# Start-up: the caller gives an empty reason, so each run ends at once; the minimal C
# program's starts alternate with the door's.
firsts, references = [], []
for _ in range(starts):
    p, ms, data = start()
    firsts.append(ms)
    data = read_until(p, data, b"REASON:")
    p.stdin.write(b"\r")
    finish(p, data)
    p, ms, _ = start([first_byte])
    references.append(ms)
    finish(p, b"")
firsts.sort()
references.sort()
print(f"start to first byte: median {statistics.median(firsts):.2f} ms, "
      f"min {firsts[0]:.2f} ms, max {firsts[-1]:.2f} ms over {starts} starts; "
      f"minimal C program: median {statistics.median(references):.2f} ms, "
      f"min {references[0]:.2f} ms; "
      f"{statistics.median(firsts) / statistics.median(references):.2f} times")

# A caller who waits at the prompt costs the door nothing but its idle polls.
idle_s = 5
p, _, data = start()
memory = PeakMemory(p.pid)
data = read_until(p, data, b"REASON:")
time.sleep(idle_s)
p.stdin.write(b"\r")
_, usage = finish(p, data)
print(f"{idle_s} s at the prompt, then a refused reason: CPU "
      f"{(usage.ru_utime + usage.ru_stime) * 1000:.1f} ms "
      f"(user {usage.ru_utime * 1000:.1f}, system {usage.ru_stime * 1000:.1f}), "
      f"peak RSS of the door {memory.peak()} KB")

# The whole program: 2 s at the prompt, the reason, the 48 frames, the closing message.
t0 = time.perf_counter()
p, _, data = start()
memory = PeakMemory(p.pid)
data = read_until(p, data, b"REASON:")
time.sleep(2)
p.stdin.write(b"benchmark page\r")
data, usage = finish(p, data)
wall = time.perf_counter() - t0
if b"dOSENt" not in data:
    sys.exit("the page did not run to its end")
cpu = usage.ru_utime + usage.ru_stime
print(f"whole run (2 s at the prompt, 48 frames): wall {wall:.2f} s, CPU {cpu * 1000:.1f} ms "
      f"(user {usage.ru_utime * 1000:.1f}, system {usage.ru_stime * 1000:.1f}; "
      f"{100 * cpu / wall:.2f}% of the wall time), peak RSS of the door {memory.peak()} KB, "
      f"{len(data)} bytes to the caller")
EOF
