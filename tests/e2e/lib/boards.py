#!/usr/bin/env python3
"""Plays the board for the drop-file checks: answers the caller and starts the door.

It answers the caller's connection and starts the door the way each kind of board does.

  boards.py door32 WORK NAME NODE -- DOOR...
      listens on a loopback port (written to WORK/NAME.port), accepts one call, writes
      WORK/NAME/DOOR32.SYS with link type 2 and the connection's descriptor, and runs
      DOOR... --dropfile that file with the descriptor inherited. The exit code goes to
      WORK/NAME.rc.
  boards.py systemd WORK NAME CALLS -- COMMAND...
      as a socket unit with Accept=yes: listens (port in WORK/NAME.port), and for each of
      CALLS connections starts COMMAND with the connection on descriptor 3, LISTEN_FDS=1
      and REMOTE_ADDR; the exit codes go to WORK/NAME.rc, one line per call in order.
  boards.py stdio WORK NAME REASON -- DOOR...
      a board that runs doors on stdio and is itself the caller's relay: runs DOOR...
      with pipes, waits for the prompt (then leaves WORK/NAME.raw.prompt and waits for
      WORK/NAME.raw.go), types REASON and Enter, and keeps every byte the door sent in
      WORK/NAME.raw; the exit code goes to WORK/NAME.rc.
"""
import os
import socket
import subprocess
import sys
import time

DEADLINE_S = 60


def listen(work, name):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    write_whole(os.path.join(work, name + ".port"), str(server.getsockname()[1]))
    server.settimeout(DEADLINE_S)
    return server


def write_whole(path, text):
    """Writes the file so that it is there only with its content."""
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.rename(path + ".tmp", path)


def door32(work, name, node, door):
    server = listen(work, name)
    conn, _ = server.accept()
    server.close()
    os.makedirs(os.path.join(work, name), exist_ok=True)
    drop = os.path.join(work, name, "DOOR32.SYS")
    fd = conn.fileno()
    lines = ["2", str(fd), "38400", "Test Board 1.0", "7", "Dora Dropfile", "dora", "40", "25",
             "1", node]
    with open(drop, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    rc = subprocess.call(door + ["--dropfile", drop], pass_fds=(fd,))
    conn.close()
    write_whole(os.path.join(work, name + ".rc"), f"{rc}\n")


def systemd(work, name, calls, command):
    server = listen(work, name)
    doors = []
    for _ in range(int(calls)):
        conn, peer = server.accept()
        env = dict(os.environ, LISTEN_FDS="1", LISTEN_FDNAMES="connection",
                   REMOTE_ADDR=peer[0], REMOTE_PORT=str(peer[1]))

        def on_three(fd=conn.fileno()):
            os.dup2(fd, 3)

        doors.append(subprocess.Popen(command, env=env, preexec_fn=on_three, pass_fds=(3,)))
        conn.close()
    server.close()
    codes = [str(d.wait()) for d in doors]
    write_whole(os.path.join(work, name + ".rc"), "\n".join(codes) + "\n")


def stdio(work, name, reason, door):
    raw_path = os.path.join(work, name + ".raw")
    child = subprocess.Popen(door, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    os.set_blocking(child.stdout.fileno(), False)
    raw = b""
    deadline = time.monotonic() + DEADLINE_S
    typed = False
    while time.monotonic() < deadline:
        try:
            chunk = child.stdout.read()
        except BlockingIOError:
            chunk = None
        if chunk:
            raw += chunk
        elif chunk == b"":
            break  # the door ended the call
        if not typed and b"REASON:" in raw:
            open(raw_path + ".prompt", "w").close()
            while not os.path.exists(raw_path + ".go") and time.monotonic() < deadline:
                time.sleep(0.05)
            child.stdin.write(reason.encode("cp437") + b"\r")
            child.stdin.flush()
            typed = True
        time.sleep(0.02)
    with open(raw_path, "wb") as f:
        f.write(raw)
    rc = child.wait(timeout=DEADLINE_S)
    write_whole(os.path.join(work, name + ".rc"), f"{rc}\n")


if __name__ == "__main__":
    split = sys.argv.index("--")
    mode, args, command = sys.argv[1], sys.argv[2:split], sys.argv[split + 1:]
    {"door32": door32, "systemd": systemd, "stdio": stdio}[mode](*args, command)
