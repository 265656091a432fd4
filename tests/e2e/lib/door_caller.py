#!/usr/bin/env python3
"""A caller on a socket for a door started the way a board of today starts it.

  door_caller.py TRANSCRIPT PROMPT ANSWER -- DOOR...
      runs DOOR... with its standard input and output one end of a socket pair (the
      caller's line, DOORKIT_COM1=stdio), waits for PROMPT, types ANSWER and Enter, and
      keeps every byte the door sent in TRANSCRIPT until the door ends. Exits with the
      door's exit code; 124 when the door or the prompt takes longer than the deadline.
"""
import os
import socket
import subprocess
import sys
import time

DEADLINE_S = 30


def main(argv):
    transcript, prompt, answer = argv[0], argv[1].encode(), argv[2].encode()
    door = argv[argv.index("--") + 1:]
    ours, theirs = socket.socketpair()
    proc = subprocess.Popen(door, stdin=theirs, stdout=theirs)
    theirs.close()
    ours.settimeout(0.2)
    got = b""
    answered = False
    deadline = time.monotonic() + DEADLINE_S
    while time.monotonic() < deadline:
        if not answered and prompt in got:
            ours.sendall(answer + b"\r")
            answered = True
        try:
            chunk = ours.recv(4096)
        except socket.timeout:
            if proc.poll() is not None:
                break
            continue
        if not chunk:
            break
        got += chunk
    with open(transcript, "wb") as f:
        f.write(got)
    try:
        return proc.wait(timeout=max(0.1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        return 124


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
