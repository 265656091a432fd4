#!/usr/bin/env python3
"""N waiting doors on socket lines, beside plain C programs doing the same wait.

    scale_bench.py WORK BOARD SECONDS N... -- NAME=COMMAND...

Each NAME=COMMAND is a program started N times; each start connects to a caller socket
of this script (the door through DOORKIT_COM1=tcp:, the C programs through their
arguments HOST PORT) and shows its prompt ("REASON:"). Then, over SECONDS of silence:
the total CPU of the N processes (percent of one core), their wake-ups per second per
process (voluntary context switches, /proc/PID/status), their total proportional memory
(Pss, /proc/PID/smaps_rollup), and afterwards the echo time of one key on a random
process, DOORKIT_ECHOES times (20 unless set; median and maximum).

The script's own open-files limit is raised to the hard limit (each process is one
socket here); a count it cannot reach is said before anything starts.
"""
import os
import random
import resource
import select
import socket
import statistics
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")
ECHOES = int(os.environ.get("DOORKIT_ECHOES", "20"))


def proc_field(pid, name):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def pss_kb(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def readable(sock, timeout_s):
    """Whether the socket has something within the time (poll: descriptors past 1024)."""
    p = select.poll()
    p.register(sock, select.POLLIN)
    return bool(p.poll(max(0.0, timeout_s) * 1000.0))


def read_until(sock, marker, timeout_s=20.0):
    got = b""
    end = time.monotonic() + timeout_s
    while marker not in got:
        left = end - time.monotonic()
        if left <= 0 or not readable(sock, left):
            raise RuntimeError(f"no {marker!r} within {timeout_s} s")
        data = sock.recv(65536)
        if not data:
            raise RuntimeError("the caller's line closed")
        got += data
    return got


class Group:
    """N starts of one program, each with its caller's socket."""

    def __init__(self, name, command, n, board, work):
        self.name, self.procs, self.socks = name, [], []
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(n)
        port = listener.getsockname()[1]
        env = dict(os.environ, KORVEX=board, DOORKIT_COM1=f"tcp:127.0.0.1:{port}",
                   DOORKIT_LOCAL="none", DOORKIT_SOUND="none")
        log = open(os.path.join(work, name + ".log"), "ab")
        started = False
        try:
            for _ in range(n):
                argv = command.split() + ["127.0.0.1", str(port)]
                if "pager" in os.path.basename(argv[0]):
                    argv = command.split() + ["1"]
                self.procs.append(subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                                   stdout=log, stderr=log))
                sock, _ = listener.accept()
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                self.socks.append(sock)
                read_until(sock, b"REASON:")
            started = True
        finally:
            listener.close()
            log.close()
            if not started:
                self.stop()

    def measure(self, seconds):
        pids = [p.pid for p in self.procs]
        time.sleep(1.0)  # the last starts settle
        c0, v0, t0 = sum(map(cpu_ticks, pids)), [proc_field(p, "voluntary_ctxt_switches")
                                                 for p in pids], time.monotonic()
        time.sleep(seconds)
        c1, v1, t1 = sum(map(cpu_ticks, pids)), [proc_field(p, "voluntary_ctxt_switches")
                                                 for p in pids], time.monotonic()
        span = t1 - t0
        cpu = 100.0 * (c1 - c0) / TICKS / span
        wakes = sum(b - a for a, b in zip(v0, v1)) / len(pids) / span
        pss = sum(map(pss_kb, pids))
        echoes = [self.echo_ms(random.randrange(len(pids))) for _ in range(ECHOES)]
        return cpu, wakes, pss, echoes

    def echo_ms(self, i):
        sock = self.socks[i]
        while readable(sock, 0):
            sock.recv(65536)
        t0 = time.perf_counter()
        sock.sendall(b"a")
        if not readable(sock, 5.0):
            raise RuntimeError(f"{self.name}: no echo within 5 s")
        sock.recv(65536)
        ms = (time.perf_counter() - t0) * 1000.0
        time.sleep(0.02)
        sock.sendall(b"\x08")  # the prompt never fills
        time.sleep(0.02)
        while readable(sock, 0.01):
            sock.recv(65536)
        return ms

    def stop(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
        for p in self.procs:
            p.wait()
        for s in self.socks:
            s.close()


def main():
    work, board, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    split = sys.argv.index("--")
    counts = [int(a) for a in sys.argv[4:split]]
    programs = [a.split("=", 1) for a in sys.argv[split + 1:]]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    print(f"open files: {hard} (the hard limit; it was {soft})")
    spare = 64  # the script's own descriptors beside the callers' sockets
    for n in counts:
        if n + spare > hard:
            print(f"{n} processes need {n + spare} open files: the hard limit is {hard}")
    print(f"waiting processes on socket lines, {seconds:.0f} s of silence each; "
          f"echo of one key on a random process, {ECHOES} times")
    print(f"{'N':>5}  {'program':24} {'CPU % of a core':>16} {'wake-ups/s each':>16} "
          f"{'Pss total MB':>13} {'echo median / max ms':>22}")
    for n in counts:
        for name, command in programs:
            group = None
            try:
                group = Group(name, command, n, board, work)
                cpu, wakes, pss, echoes = group.measure(seconds)
                print(f"{n:5}  {name:24} {cpu:16.2f} {wakes:16.2f} {pss / 1024:13.1f} "
                      f"{statistics.median(echoes):10.3f} / {max(echoes):.3f}", flush=True)
            except (RuntimeError, OSError) as e:
                print(f"{n:5}  {name:24} not measured: {e}", flush=True)
            finally:
                if group:
                    group.stop()


if __name__ == "__main__":
    main()
