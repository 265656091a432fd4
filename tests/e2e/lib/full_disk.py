#!/usr/bin/env python3
"""The log and the capture on a full disk (a small tmpfs, so root only): the sysop starts
and ends a line chat (two log lines) and turns capture on while the disk has no room. The
log's errors are ignored and the capture's is run-time error 101, as ever, but neither
file is left with part of a line: the log ends at its last whole line, and once there is
room the next lines start clean; the capture gets no part of the line that did not fit.

    full_disk.py BUILD WORKDIR log|capture
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from fault_case import Caller, Fail, make_board  # noqa: E402

F1 = b"\x00\x3b"
ALT_Q = b"\x00\x10"
PAGE = 4096


def fill(disk):
    """Writes a filler until the disk has no page left."""
    with open(os.path.join(disk, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * PAGE)
        except OSError:
            pass


def run_door(build, board, work, keys_script):
    caller = Caller("fd", False, work)
    fifo = os.path.join(work, "keys")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    keys = os.open(fifo, os.O_RDWR)
    env = dict(os.environ, KORVEX=board, DOORKIT_COM1=caller.setting, DOORKIT_SOUND="none",
               DOORKIT_LOCAL="keys:" + fifo)
    err = open(os.path.join(work, "stderr"), "w")
    door = subprocess.Popen([os.path.join(build, "pager/pager"), "1"], cwd=board, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                            pass_fds=caller.pass_fds, start_new_session=True)
    try:
        caller.connected()
        caller.wait_for(b"REASON:")
        keys_script(lambda k: os.write(keys, k), caller)
        time.sleep(0.5)
        if door.poll() is None:
            caller.hang_up()
        return door.wait(timeout=20)
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()
        os.close(keys)


def chat(keys, caller):
    keys(F1)
    time.sleep(0.8)
    keys(F1)
    time.sleep(0.3)


def capture(keys, caller):
    keys(ALT_Q)
    time.sleep(0.3)
    caller.send(b"a reason long enough to fill a screen line\r")
    time.sleep(1)


def main():
    build, work, what = sys.argv[1:4]
    board = os.path.join(work, "board")
    make_board(build, board, 2)
    disk = os.path.join(board, "logs")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk], check=True)
    try:
        if what == "log":
            log = os.path.join(disk, "LOG1.TXT")
            first = ("x" * 60 + "\r\n") * 65 + "y" * (PAGE - 62 * 65 - 2 - 10) + "\r\n"
            with open(log, "w", newline="") as f:
                f.write(first)
            fill(disk)
            code = run_door(build, board, work, chat)
            with open(log, newline="") as f:
                after = f.read()
            if after != first:
                raise Fail(f"full disk: the log ends in {after[len(first) - 2:]!r}")
            os.unlink(os.path.join(disk, "filler"))
            run_door(build, board, work, chat)
            with open(log, newline="") as f:
                added = f.read()[len(first):]
            if not re.fullmatch(r"\d\d:\d\d:\d\d  Sysop started linechat\.\r\n"
                                r"\d\d:\d\d:\d\d  Sysop ended linechat\.\r\n", added):
                raise Fail(f"with room again the log got {added!r}")
            print(f"ok   full disk, log: exit {code}, no torn line; with room: {added!r}")
        else:
            cap = os.path.join(disk, "KORCAP.1")
            before = PAGE - 40  # the page it ends in has room for part of a line only
            with open(cap, "wb") as f:
                f.write(b"c" * before)
            fill(disk)
            code = run_door(build, board, work, capture)
            size = os.path.getsize(cap)
            with open(os.path.join(work, "stderr")) as f:
                said = f.read()
            if code != 101 or "Runtime error 101" not in said:
                raise Fail(f"exit code {code}, said {said!r}")
            if size != before:
                raise Fail(f"the capture grew from {before} to {size} bytes: a torn line")
            print(f"ok   full disk, capture: run-time error 101, no torn line")
        return 0
    except Fail as e:
        print(f"FAIL full disk, {what}: {e}")
        return 1
    finally:
        subprocess.run(["umount", disk], check=False)


if __name__ == "__main__":
    sys.exit(main())
