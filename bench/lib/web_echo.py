#!/usr/bin/env python3
"""The door's echo to its caller with and without 20 browsers watching it through `doorkit web`.

    web_echo.py PAGER BOARD_DIR WORK_DIR CONSOLE_PATTERN BASE_URL TOKEN

The door runs as in idle_bench.py (a caller on a loopback socket) with DOORKIT_CONSOLE
set, so the running `doorkit web` connects to it; the echo time of 50 caller keys at the
chat-reason prompt, in turns: no browser, then 20 on the node (web_viewers.cjs).
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idle_bench  # noqa: E402


def run(pager, board, work, name, viewers_cmd):
    door = idle_bench.Door(pager, board, work, name)
    viewers = None
    try:
        if idle_bench.read_until(door.sock, b"REASON:") is None:
            raise RuntimeError("the door never showed its prompt")
        time.sleep(0.5)
        if viewers_cmd:
            viewers = subprocess.Popen(viewers_cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       text=True)
            if viewers.stdout.readline().strip() != "ready":
                raise RuntimeError("the browsers never watched the node")
        idle_bench.drain(door.sock, 0.5)
        return idle_bench.echo_times_ms(door.sock, idle_bench.typing(idle_bench.KEYS))
    finally:
        if viewers:
            viewers.stdin.close()
            viewers.wait(10)
        door.close()


def line(label, echo):
    p95 = sorted(echo)[int(0.95 * len(echo)) - 1]
    return f"{label:34}{statistics.median(echo):8.3f} / {p95:.3f} / {max(echo):.3f} ms"


def main():
    pager, board, work, pattern, base, token = sys.argv[1:7]
    os.environ["DOORKIT_CONSOLE"] = pattern
    here = os.path.dirname(os.path.abspath(__file__))
    viewers = ["node", os.path.join(here, "web_viewers.cjs"), base, token, "1", "20"]
    rows = []
    for turn in range(2):
        rows.append(("no browser", run(pager, board, work, f"none{turn}", None)))
        rows.append(("20 browsers watching the node", run(pager, board, work, f"web{turn}", viewers)))
    print(f"{'the caller echo of 50 keys':34}{'median / p95 / max':>26}")
    for label, echo in rows:
        print(line(label, echo))


if __name__ == "__main__":
    main()
