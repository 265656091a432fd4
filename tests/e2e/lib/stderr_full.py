#!/usr/bin/env python3
"""The door's standard error a pipe the board drains only after the door ends, already
full (a page command's output, say): the caller hangs up at the prompt and the door ends
within its bound all the same, its "Lost carrier" line lost; once the pipe has room, a
later run's lines come whole.

    stderr_full.py BUILD WORKDIR
"""
import fcntl
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from fault_case import Caller, Fail, make_board, node_status  # noqa: E402

BOUND_S = 3.0


def full_pipe():
    r, w = os.pipe()
    fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
    try:
        while True:
            os.write(w, b"x" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) & ~os.O_NONBLOCK)
    return r, w


def run(build, board, work, stderr_fd):
    caller = Caller("fd", False, work)
    env = dict(os.environ, KORVEX=board, DOORKIT_COM1=caller.setting, DOORKIT_SOUND="none",
               DOORKIT_LOCAL="none")
    door = subprocess.Popen([os.path.join(build, "pager/pager"), "1"], cwd=board, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr_fd,
                            pass_fds=caller.pass_fds, start_new_session=True)
    try:
        caller.connected()
        caller.wait_for(b"REASON:")
        t0 = time.monotonic()
        caller.hang_up()
        try:
            code = door.wait(timeout=BOUND_S + 30)
        except subprocess.TimeoutExpired:
            raise Fail("the door did not end")
        took = time.monotonic() - t0
        if code != 0 or node_status(board) != 0:
            raise Fail(f"exit code {code}, NODE.1 {node_status(board)}")
        return took
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()


def main():
    build, work = sys.argv[1:3]
    board = os.path.join(work, "board")
    make_board(build, board, 2)
    try:
        r, w = full_pipe()
        took = run(build, board, work, w)
        if took > BOUND_S:
            raise Fail(f"the door took {took:.2f} s to end on a full standard error")
        os.close(w)
        os.close(r)
        r, w = os.pipe()
        run(build, board, work, w)
        os.close(w)
        with os.fdopen(r, "rb") as f:
            said = f.read()
        if said != b"pager: Lost carrier\n":
            raise Fail(f"with room the door said {said!r}")
        print(f"ok   full standard error: the door ended {took:.2f} s after the hang-up")
        return 0
    except Fail as e:
        print(f"FAIL full standard error: {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
