#!/usr/bin/env python3
"""A telnet caller who asks and never reads: after the prompt, 300 MB of IAC DO 99 (an
option the door refuses) without taking a byte of the answers. The door's memory stays
within 1 MB of what it was at the prompt, the door still answers the caller once the
caller reads again, and a hang-up ends it as a lost carrier.

    telnet_storm.py BUILD WORKDIR [MEGABYTES]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from fault_case import Caller, Fail, make_board, node_status  # noqa: E402

IAC, DO, WONT = 255, 253, 252
SLACK_KB = 1024
# A sanitizer build keeps freed memory aside for a while: its RSS says nothing here.
SANITIZED = "fsanitize" in open(os.path.join(sys.argv[1], "CMakeCache.txt"), errors="replace").read() \
    if os.path.exists(os.path.join(sys.argv[1], "CMakeCache.txt")) else False


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Fail("no VmRSS")


def main():
    build, work = sys.argv[1:3]
    megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    board = os.path.join(work, "board")
    make_board(build, board, 1)
    caller = Caller("fd", True, work)
    env = dict(os.environ, KORVEX=board, DOORKIT_COM1=caller.setting, DOORKIT_SOUND="none",
               DOORKIT_LOCAL="none")
    command = [os.path.join(build, "pager/pager"), "1"]
    if os.environ.get("LIMIT_AS"):  # the door under an address-space limit
        command = ["prlimit", "--as=" + os.environ["LIMIT_AS"]] + command
    door = subprocess.Popen(command, cwd=board, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(work, "stderr"), "w"),
                            pass_fds=caller.pass_fds, start_new_session=True)
    try:
        caller.connected()
        caller.wait_for(b"REASON:")
        time.sleep(0.3)
        start = rss_kb(door.pid)
        chunk = bytes([IAC, DO, 99]) * (1 << 16)
        worst = start
        for sent in range(0, megabytes << 20, len(chunk)):
            caller.send(chunk)
            if sent % (8 << 20) < len(chunk):
                worst = max(worst, rss_kb(door.pid))
        time.sleep(0.5)
        worst = max(worst, rss_kb(door.pid))
        if worst - start > SLACK_KB and not SANITIZED:
            raise Fail(f"RSS grew from {start} kB to {worst} kB over {megabytes} MB of requests")
        # The caller reads again: the refusals, then the echo of a key.
        mark = len(caller.got)
        caller.send(b"x")
        caller.wait_for(b"x", start=mark)
        caller.hang_up()
        code = door.wait(timeout=10)
        if code != 0 or node_status(board) != 0:
            raise Fail(f"exit code {code}, NODE.1 {node_status(board)} after the hang-up")
        print(f"ok   telnet storm: {megabytes} MB of IAC DO 99, RSS {start} kB -> at most {worst} kB")
        return 0
    except Fail as e:
        print(f"FAIL telnet storm: {e}")
        return 1
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()


if __name__ == "__main__":
    sys.exit(main())
