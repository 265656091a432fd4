#!/usr/bin/env python3
"""What an attached console costs the door, and whether a frozen one slows the caller.

    console_bench.py PAGER BOARD_DIR WORK_DIR

The door runs as in idle_bench.py (a caller on a loopback socket, the sysop's keyboard on
a named pipe) with DOORKIT_CONSOLE set, and 0, 1 or 8 consoles attached: each a process
of its own that reads the socket as `doorkit attach` does. A last run has one console
frozen with SIGSTOP. For each: the door's CPU and its wake-ups (voluntary context
switches of all its threads, /proc/PID/task/*/status) per second over 10 s at the
chat-reason prompt, the echo time of 50 caller keys, then CPU and wake-ups over the
paging animation (about 7 s).
"""
import os
import signal
import socket
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idle_bench  # noqa: E402

IDLE_S = 10.0
PAGE_S = 6.0

READER = r"""
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
while s.recv(65536):
    pass
"""


def wakeups(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    total += int(line.split()[1])
    return total


def cost(pid, seconds):
    """CPU percent and wake-ups per second of the door over `seconds`."""
    t0, c0, w0 = time.monotonic(), idle_bench.cpu_ticks(pid), wakeups(pid)
    time.sleep(seconds)
    t1, c1, w1 = time.monotonic(), idle_bench.cpu_ticks(pid), wakeups(pid)
    return 100.0 * (c1 - c0) / idle_bench.TICKS / (t1 - t0), (w1 - w0) / (t1 - t0)


def console_sockets(pid, path):
    """The door's connections to consoles: its sockets less the caller's and the listener."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            link = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if link.startswith("socket:"):
            inodes.add(link)
    return len(inodes) - 2


def one_run(pager, board, work, consoles, frozen):
    name = f"c{consoles}{'f' if frozen else ''}"
    path = os.path.join(work, name + ".console")
    os.environ["DOORKIT_CONSOLE"] = path
    door = idle_bench.Door(pager, board, work, name)
    readers = []
    try:
        if idle_bench.read_until(door.sock, b"REASON:") is None:
            raise RuntimeError("the door never showed its prompt")
        for _ in range(consoles):
            readers.append(subprocess.Popen([sys.executable, "-c", READER, path]))
        time.sleep(1.0)
        attached = console_sockets(door.proc.pid, path)
        if frozen:
            for r in readers:
                os.kill(r.pid, signal.SIGSTOP)
        idle_bench.drain(door.sock, 0.5)
        idle_cpu, idle_wake = cost(door.proc.pid, IDLE_S)
        echo = idle_bench.echo_times_ms(door.sock, idle_bench.typing(idle_bench.KEYS))
        door.sock.sendall(b"modem\r")
        if idle_bench.read_until(door.sock, b"PAGiNG", 3.0) is None:
            raise RuntimeError("the door did not page")
        page_cpu, page_wake = cost(door.proc.pid, PAGE_S)
        left = console_sockets(door.proc.pid, path)
        door.proc.wait(15)
        return (name, consoles, frozen, attached, left, idle_cpu, idle_wake, echo, page_cpu,
                page_wake)
    finally:
        for r in readers:
            try:
                os.kill(r.pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
            r.kill()
            r.wait()
        door.close()


def report(rows):
    print(f"{'consoles':22}{'at the prompt: CPU':>20}{'wake-ups/s':>12}"
          f"{'echo median / p95 / max':>30}{'paging: CPU':>14}{'wake-ups/s':>12}")
    for name, n, frozen, attached, left, icpu, iwake, echo, pcpu, pwake in rows:
        label = f"{n} {'frozen' if frozen else 'attached'}"
        p95 = sorted(echo)[int(0.95 * len(echo)) - 1]
        line = (f"{label:22}{icpu:18.2f} %{iwake:12.1f}"
                f"{statistics.median(echo):12.3f} / {p95:.3f} / {max(echo):.3f} ms"
                f"{pcpu:12.2f} %{pwake:12.1f}")
        if n:
            line += f"   ({attached} connected, {left} left while paging)"
        print(line)


def main():
    pager, board, work = sys.argv[1:4]
    rows = [one_run(pager, board, work, n, False) for n in (0, 1, 8)]
    rows.append(one_run(pager, board, work, 1, True))
    report(rows)


if __name__ == "__main__":
    main()
