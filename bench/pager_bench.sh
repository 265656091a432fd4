#!/usr/bin/env bash
# What one pager run costs, measured on the real program with a caller on stdio (pipes):
#   - time from the start of the process to the first byte on the caller's line, beside a
#     minimal C program that writes one byte, started the same way in the same run;
#   - peak memory (resident set, VmHWM) of the door's own process over a whole page, read
#     from /proc while it runs (the harness's own memory never counts);
#   - the CPU the whole run uses: a caller who sits at the prompt, then the 48 frames;
#   - the system calls the door makes before its first byte (where strace is there);
#   - the whole process beside `cat`, each started by display_bench's launcher with the
#     caller's socket on a descriptor, timed from the fork to the caller's last byte: the
#     pager shows a 218 KB ANSI file (the sysop's local file view, keys from a file) and
#     ends, on the UART and the FOSSIL driver, and ends without it; cat sends the same file
#     and an empty one. The differences are the data paths, in ns per byte.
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
cp -r "$work/board" "$work/fossil"
sed -i 's/^driver_kind = 2\b/driver_kind = 1/' "$work/fossil/board.toml"
"$build/tools/doorkit/doorkit" build "$work/fossil/board.toml" >/dev/null

KORVEX="$work/board" DOORKIT_COM1=stdio DOORKIT_LOCAL=none DOORKIT_SOUND=${DOORKIT_SOUND:-none} \
  python3 - "$build/pager/pager" "$starts" "$work/first_byte" "$build/bench/display_bench" \
  "$here/../tests/data/ansi" "$work" <<'EOF'
import os
import shutil
import statistics
import subprocess
import sys
import threading
import time

pager, starts, first_byte, launcher, art_dir, work = sys.argv[1:7]
starts = int(starts)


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

# The system calls before the first byte: the door under strace, its trace read up to the
# first write on the caller's line.
if shutil.which("strace"):
    trace = os.path.join(work, "trace")
    p, _, data = start(["strace", "-o", trace, pager, "1"])
    data = read_until(p, data, b"REASON:")
    p.stdin.write(b"\r")
    finish(p, data)
    with open(trace) as f:
        lines = f.read().splitlines()
    before = next(i for i, line in enumerate(lines) if line.startswith("write(1,"))
    print(f"system calls before the first byte: {before} (execve included)")

# The whole process from one launcher, beside cat. The file is made of the display bench's
# art, in its order, repeated to 218 KB.
if not os.access(launcher, os.X_OK):
    print("whole processes: skipped (display_bench not built: configure with -DDOORKIT_BENCH=ON)")
    sys.exit(0)
art = ["ave-cl14.ans", "drm-col1.ans", "ep_logoff.ans", "ep_main_menu.ans", "ep_status.ans",
       "file.ans", "fseditor.ans", "fshelp.ans", "menutemp.ans"]
piece = b"".join(open(os.path.join(art_dir, n), "rb").read().split(b"\x1a")[0] for n in art)
size = 218 * 1024
show = os.path.join(work, "SHOW.ANS")
with open(show, "wb") as f:
    f.write((piece * (size // len(piece) + 1))[:size])
empty = os.path.join(work, "EMPTY.ANS")
open(empty, "wb").close()
# The sysop's keys: Alt-V, the file's name, "NS" at the first more prompt, Enter at the
# prompt after the file, Enter for an empty reason (the run ends). Without the file: Enter.
view_keys, end_keys = os.path.join(work, "view.keys"), os.path.join(work, "end.keys")
with open(view_keys, "wb") as f:
    f.write(b"\x00\x2f" + show.encode() + b"\rNS\r\r\r")
with open(end_keys, "wb") as f:
    f.write(b"\r")


def launch(argv, fd, env=None):
    out = subprocess.run([launcher, "--launch", str(fd)] + argv, env=env, check=True,
                         capture_output=True, text=True).stdout.split()
    return float(out[0]), int(out[2])


def door(board, keys):
    env = dict(os.environ, KORVEX=os.path.join(work, board), DOORKIT_COM1="fd:3",
               DOORKIT_LOCAL="keys:" + keys)
    return lambda: launch([pager, "1"], 3, env)


sides = [("pager, UART", door("board", view_keys), door("board", end_keys)),
         ("pager, FOSSIL", door("fossil", view_keys), door("fossil", end_keys)),
         ("cat", lambda: launch(["cat", show], 1), lambda: launch(["cat", empty], 1))]
walls = {name: ([], []) for name, _, _ in sides}
got = {}
for _ in range(starts):
    for name, full, none in sides:
        ms, n = full()
        walls[name][0].append(ms)
        got[name] = n
        walls[name][1].append(none()[0])
cat_full = statistics.median(walls["cat"][0])
cat_ns = (cat_full - statistics.median(walls["cat"][1])) * 1e6 / size
print(f"whole processes from display_bench's launcher, {size}-byte ANSI file, "
      f"medians of {starts} rounds:")
for name, _, _ in sides:
    full, none = statistics.median(walls[name][0]), statistics.median(walls[name][1])
    ns = (full - none) * 1e6 / size
    print(f"  {name:14} with the file {full:7.2f} ms ({full / cat_full:4.1f}x cat), "
          f"without {none:6.2f} ms; data path {ns:6.1f} ns/byte ({ns / cat_ns:5.1f}x cat's); "
          f"{got[name]} bytes to the caller")
EOF
