#!/usr/bin/env python3
"""The display on a FIFO line beside a socket line, whole door processes in turns.

    fifo_line_bench.py WORK PAIRS DISPLAY_BENCH...

Each pair starts `DISPLAY_BENCH --door 2 FILE` (the UART path) twice: once with a socket
on descriptor 3, whose far end this script reads to the end, and once with a FIFO the
door process opens for reading and writing as descriptor 3, whose reading end this script
holds (a caller reading as fast as it can). The time runs from the start to the last byte
(the end of the file on both); the bytes that arrived are counted, since a FIFO opened
both ways hands the door back any of its own bytes it reads before the caller does.
"""
import os
import random
import socket
import statistics
import subprocess
import sys
import time

FILE_BYTES = 218_000


def make_file(path):
    rng = random.Random(21)
    out, size = [], 0
    while size < FILE_BYTES:
        text = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ") for _ in range(70))
        line = f"\x1b[1;{rng.randint(31, 37)}m{text}\x1b[0m\r\n"
        out.append(line)
        size += len(line)
    with open(path, "w") as f:
        f.write("".join(out))


def read_to_end(fd, done=lambda: True):
    got = 0
    while True:
        data = os.read(fd, 65536)
        if data:
            got += len(data)
        elif done():
            return got
        else:
            time.sleep(0.0002)  # no writer yet: the door has not opened its end


def on_socket(bench, path):
    door, caller = socket.socketpair()
    start = time.perf_counter()
    proc = subprocess.Popen([bench, "--door", "2", path], pass_fds=(3,),
                            preexec_fn=lambda: os.dup2(door.fileno(), 3))
    door.close()
    got = read_to_end(caller.fileno())
    ms = (time.perf_counter() - start) * 1000.0
    proc.wait()
    caller.close()
    return ms, got


def on_fifo(bench, path, fifo):
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    caller = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    os.set_blocking(caller, True)

    def line():
        fd = os.open(fifo, os.O_RDWR)
        os.dup2(fd, 3)
        os.close(fd)

    start = time.perf_counter()
    proc = subprocess.Popen([bench, "--door", "2", path], pass_fds=(3,), preexec_fn=line)
    got = read_to_end(caller, lambda: proc.poll() is not None)
    ms = (time.perf_counter() - start) * 1000.0
    proc.wait()
    os.close(caller)
    return ms, got


def main():
    work, pairs, benches = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    path = os.path.join(work, "BIG.ANS")
    make_file(path)
    fifo = os.path.join(work, "line")
    rows = {b: {"socket": [], "fifo": [], "socket bytes": [], "fifo bytes": []} for b in benches}
    for _ in range(pairs):
        for b in benches:
            ms, got = on_socket(b, path)
            rows[b]["socket"].append(ms)
            rows[b]["socket bytes"].append(got)
            ms, got = on_fifo(b, path, fifo)
            rows[b]["fifo"].append(ms)
            rows[b]["fifo bytes"].append(got)
    size = os.path.getsize(path)
    print(f"{size} bytes of ANSI, UART path, whole processes, medians of {pairs} pairs")
    for i, b in enumerate(benches):
        r = rows[b]
        s, f = statistics.median(r["socket"]), statistics.median(r["fifo"])
        name = "this build" if i == 0 else b
        whole = sum(n == size for n in r["fifo bytes"])
        print(f"{name}: socket {s:.2f} ms (fewest bytes {min(r['socket bytes'])}), FIFO {f:.2f} ms "
              f"(fewest bytes {min(r['fifo bytes'])}, all {size} in {whole} of {pairs}), "
              f"FIFO / socket {f / s:.2f}")


if __name__ == "__main__":
    main()
