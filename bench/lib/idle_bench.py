#!/usr/bin/env python3
"""What the door costs while it waits, and how fast a caller's key comes back.

    idle_bench.py PAGER BOARD_DIR WORK_DIR

The door runs with a caller on a loopback socket (DOORKIT_COM1=tcp:) and the sysop's
keyboard on a named pipe. For each state (the chat-reason prompt, the line chat, the
split-screen chat) the process's CPU time is read from /proc/PID/stat over 10 seconds of
silence, then 50 keys are typed one at a time and each is timed from the moment it is
sent to the first byte of its echo. A spinning echo process is measured the same way.
"""
import os
import select
import socket
import statistics
import subprocess
import sys
import time

IDLE_S = 10.0
KEYS = 50
CPU_GOAL_PCT = 1.0
ECHO_GOAL_MS = 1.0
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, all threads


def cpu_percent(pid, seconds=IDLE_S):
    t0, c0 = time.monotonic(), cpu_ticks(pid)
    time.sleep(seconds)
    t1, c1 = time.monotonic(), cpu_ticks(pid)
    return 100.0 * (c1 - c0) / TICKS / (t1 - t0)


def read_until(sock, marker, timeout_s=5.0):
    """Reads until marker has arrived; returns everything read, or None on a timeout."""
    got = b""
    end = time.monotonic() + timeout_s
    while marker not in got:
        left = end - time.monotonic()
        if left <= 0 or not select.select([sock], [], [], left)[0]:
            return None
        data = sock.recv(65536)
        if not data:
            return None
        got += data
    return got


def drain(sock, quiet_s=0.2):
    got = b""
    while select.select([sock], [], [], quiet_s)[0]:
        data = sock.recv(65536)
        if not data:
            break
        got += data
    return got


def echo_times_ms(sock, keys):
    """Sends each key alone and times it to the first byte that comes back."""
    times = []
    for key in keys:
        drain(sock, 0.01)
        t0 = time.perf_counter()
        sock.sendall(key)
        if not select.select([sock], [], [], 2.0)[0]:
            raise RuntimeError(f"no echo of {key!r} within 2 s")
        first = sock.recv(65536)
        times.append((time.perf_counter() - t0) * 1000.0)
        echo = first + drain(sock, 0.03)
        # A backspace comes back as BS or as a cursor move; a letter as itself.
        if key != b"\x08" and key not in echo:
            raise RuntimeError(f"echo of {key!r} was {echo!r}")
    return times


def typing(n):
    # A letter and a backspace in turn: the line never fills, every key is echoed.
    return [b"a" if i % 2 == 0 else b"\x08" for i in range(n)]


class Door:
    def __init__(self, pager, board, work, name):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        port = self.listener.getsockname()[1]
        self.fifo = os.path.join(work, name + ".keys")
        os.mkfifo(self.fifo)
        env = dict(os.environ, KORVEX=board, DOORKIT_COM1=f"tcp:127.0.0.1:{port}",
                   DOORKIT_LOCAL="keys:" + self.fifo, DOORKIT_SOUND="none",
                   DOORKIT_SCREEN_DUMP=os.path.join(work, name + ".dump"))
        self.log = open(os.path.join(work, name + ".stderr"), "wb")
        # The C reference servers take the caller's address; a door takes its node.
        argv = [pager, "127.0.0.1", str(port)] if "echo_poll" in pager else [pager, "1"]
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.listener.settimeout(10)
        self.sock, _ = self.listener.accept()
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.keys = os.open(self.fifo, os.O_RDWR)

    def local_key(self, data):
        os.write(self.keys, data)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.sock.close()
        self.listener.close()
        os.close(self.keys)
        self.log.close()


def measure(pid, sock):
    drain(sock, 0.5)
    cpu = cpu_percent(pid)
    return cpu, echo_times_ms(sock, typing(KEYS))


def door_states(pager, board, work):
    """The prompt and the line chat in one run, the split-screen chat in a second."""
    results = []
    for run, (chat_key, chat_name, chat_marker) in enumerate(
        [(b"\x00\x3b", "line chat", b"Sysop chat"),
         (b"\x00\x3d", "split-screen chat", b"Ann Caller")]):
        door = Door(pager, board, work, f"run{run + 1}")
        try:
            if read_until(door.sock, b"REASON:") is None:
                raise RuntimeError("the door never showed its prompt")
            if run == 0:
                results.append(("door at the reason prompt",) + measure(door.proc.pid, door.sock))
            door.local_key(chat_key)
            if read_until(door.sock, chat_marker, 3.0) is None:
                results.append((f"door in the {chat_name}", None, None))
            else:
                results.append((f"door in the {chat_name}",) + measure(door.proc.pid, door.sock))
                door.local_key(b"\x1b")
            try:
                door.sock.sendall(b"\r")  # the reason prompt, if the chat did not end it
            except OSError:
                pass
            door.proc.wait(10)
        finally:
            door.close()
    return results


SPINNER = r"""
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
s.setblocking(False)
while True:
    try:
        data = s.recv(4096)
    except BlockingIOError:
        continue
    if not data:
        break
    s.sendall(data)
"""


def spinning_reference():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    proc = subprocess.Popen([sys.executable, "-c", SPINNER, str(listener.getsockname()[1])])
    try:
        sock, _ = listener.accept()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return ("spinning echo loop (reference)",) + measure(proc.pid, sock)
    finally:
        proc.kill()
        proc.wait()
        listener.close()


def report(rows):
    print(f"{'':34}{'CPU over 10 s':>15}   echo of {KEYS} keys: median / p95 / max")
    ok = True
    for name, cpu, times in rows:
        if cpu is None:
            print(f"{name:34}{'not reached':>15}   (the sysop key did not open it)")
            continue
        p95 = sorted(times)[int(0.95 * len(times)) - 1]
        line = (f"{name:34}{cpu:13.2f} %   {statistics.median(times):.3f} / {p95:.3f} / "
                f"{max(times):.3f} ms")
        if not name.startswith("spinning"):
            meets = cpu < CPU_GOAL_PCT and p95 <= ECHO_GOAL_MS
            ok = ok and meets
            line += "" if meets else "   MISSES THE GOAL"
        print(line)
    print(f"{'goal':34}{'< 1 %':>15}   95% of keys echoed within {ECHO_GOAL_MS:.0f} ms")
    return ok


def main():
    pager, board, work = sys.argv[1:4]
    rows = door_states(pager, board, work)
    rows.append(spinning_reference())
    sys.exit(0 if report(rows) else 1)


if __name__ == "__main__":
    main()
