#!/usr/bin/env python3
"""One row of the fault matrix: the pager on a board of its own, a caller on one line
form, one fault. Prints one line, "ok ..." or "FAIL ...", and exits 0 or 1.

    fault_case.py BUILD WORKDIR LINE FAULT

LINE is stdio, fd, tcp or pty, with ",telnet" for the telnet filter; raw lines use the
kit's UART driver and telnet lines the FOSSIL driver, so both driver paths meet every
fault. FAULT is one of:

  prompt   the caller hangs up at the chat-reason prompt
  output   the caller hangs up in the middle of a 2 MB file the sysop shows (Alt-V)
  page     the caller hangs up while the sysop is paged
  stop     the caller stops reading for 5 s in the middle of the 2 MB file: every line
           and the prompt after it still arrive, then the caller hangs up
  flood    the caller sends 1 MB at the prompt, then a reason: the door pages, and the
           caller hangs up in the middle of the page
  term     SIGTERM at the prompt (int, quit: SIGINT and SIGQUIT sent from outside)
  view     SIGHUP while the sysop types a file name at the local file view's prompt
  tstp     the sysop's terminal is a pseudo-terminal: SIGTSTP gives it back as it was,
           SIGCONT takes it back in raw mode and draws the screen again, the door still
           echoes the caller's keys, then SIGTERM

Every row checks the exit code (0: the lost-carrier path), NODE.1 (status 0), the time
from the fault to the end (FAULT_BOUND_S, 2 s by default) and, where there is a
terminal, its settings put back.
"""
import os
import re
import select
import signal
import socket
import subprocess
import sys
import termios
import threading
import time

BOUND_S = float(os.environ.get("FAULT_BOUND_S", "2"))
ALT_V = b"\x00\x2f"
BIG_LINES = 28000  # about 2 MB


class Fail(Exception):
    pass


def make_board(build, board, driver):
    doorkit = os.path.join(build, "tools/doorkit/doorkit")
    subprocess.run([doorkit, "init", board], check=True, stdout=subprocess.DEVNULL)
    toml = os.path.join(board, "board.toml")
    with open(toml) as f:
        text = f.read()
    text = re.sub(r"(?m)^port_speed = 0\b", "port_speed = 38400", text)
    text = re.sub(r"(?m)^driver_kind = \d+", f"driver_kind = {driver}", text)
    with open(toml, "w") as f:
        f.write(text)
    subprocess.run([doorkit, "build", toml], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(board, "BIG.TXT"), "w") as f:
        for n in range(BIG_LINES):
            f.write(f"line {n:06d} " + "=" * 60 + "\r\n")


def node_status(board):
    with open(os.path.join(board, "NODE.1"), "rb") as f:
        data = f.read()
    return data[71] if len(data) > 71 else None


def strip_telnet(data, state):
    """The caller's side of telnet, as far as reading goes: commands out, IAC IAC as 255."""
    out = bytearray()
    for b in data:
        if state["sb"]:
            if state["iac"]:
                state["iac"] = False
                if b == 240:  # SE
                    state["sb"] = False
            elif b == 255:
                state["iac"] = True
        elif state["opt"]:
            state["opt"] = False
        elif state["iac"]:
            state["iac"] = False
            if b == 255:
                out.append(255)
            elif b in (251, 252, 253, 254):
                state["opt"] = True
            elif b == 250:
                state["sb"] = True
        elif b == 255:
            state["iac"] = True
        else:
            out.append(b)
    return bytes(out)


class Caller:
    """The far end of the caller's line."""

    def __init__(self, form, telnet, work):
        self.form, self.telnet, self.work = form, telnet, work
        self.got = bytearray()
        self.tn = {"iac": False, "opt": False, "sb": False}
        self.door_fds, self.pass_fds, self.stdio = [], (), None
        self.fd = None
        if form in ("stdio", "fd"):
            ours, theirs = socket.socketpair()
            self.sock, self.door_fds = ours, [theirs]
            if form == "stdio":
                self.stdio, setting = theirs, "stdio"
            else:
                self.pass_fds, setting = (theirs.fileno(),), f"fd:{theirs.fileno()}"
        elif form == "tcp":
            self.listener = socket.socket()
            self.listener.bind(("127.0.0.1", 0))
            self.listener.listen(1)
            setting = f"tcp:127.0.0.1:{self.listener.getsockname()[1]}"
            self.sock = None
        else:  # pty; its far side is held open, so the door's open never meets a hung-up line
            self.fd, self.slave = os.openpty()
            setting = os.ttyname(self.slave)
            self.sock = None
        self.setting = setting + (",telnet" if telnet else "")

    def connected(self):
        if self.form == "tcp":
            self.listener.settimeout(10)
            self.sock, _ = self.listener.accept()
            self.listener.close()
        for fd in self.door_fds:
            fd.close() if hasattr(fd, "close") else os.close(fd)

    def send(self, data):
        if self.sock:
            self.sock.sendall(data)
        else:
            while data:
                n = os.write(self.fd, data)
                data = data[n:]

    def read_some(self, timeout):
        fd = self.sock.fileno() if self.sock else self.fd
        if not select.select([fd], [], [], timeout)[0]:
            return b""
        try:
            data = self.sock.recv(65536) if self.sock else os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            raise Fail("the caller's line closed early")
        data = strip_telnet(data, self.tn) if self.telnet else data
        self.got += data
        return data

    def wait_for(self, text, timeout=15, start=0):
        end = time.monotonic() + timeout
        while self.got.find(text, start) < 0:
            if time.monotonic() > end:
                raise Fail(f"never saw {text!r} (got {len(self.got)} bytes)")
            self.read_some(0.2)
        return self.got.find(text, start)

    def read_until_size(self, size, timeout=30):
        end = time.monotonic() + timeout
        while len(self.got) < size:
            if time.monotonic() > end:
                raise Fail(f"only {len(self.got)} of {size} bytes came")
            self.read_some(0.2)

    def hang_up(self):
        if self.sock:
            self.sock.close()
        else:
            os.close(self.fd)
        self.sock = self.fd = None


class SysopTty:
    """A pseudo-terminal as the door's controlling terminal, the sysop's screen."""

    def __init__(self):
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        self.peek = slave  # kept open to read the settings
        self.before = termios.tcgetattr(slave)
        self.shown = bytearray()
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.shown += data

    def preexec(self):
        os.setsid()
        os.close(os.open(self.path, os.O_RDWR))  # the first terminal opened becomes its own

    def settings(self):
        return termios.tcgetattr(self.peek)

    def raw(self):
        return not (self.settings()[3] & (termios.ICANON | termios.ECHO))


def proc_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_until(what, check, timeout=5):
    end = time.monotonic() + timeout
    while not check():
        if time.monotonic() > end:
            raise Fail(f"never: {what}")
        time.sleep(0.02)


def show_big_file(caller, keys, board):
    keys(ALT_V + os.path.join(board, "BIG.TXT").encode() + b"\r")
    mark = caller.wait_for(b"More?")
    caller.send(b"NS\r")
    return mark


def check_every_line(caller, start):
    got = caller.got[start:].decode("latin-1")
    numbers = [int(n) for n in re.findall(r"line (\d{6}) =", got)]
    if numbers != list(range(BIG_LINES)):
        missing = sorted(set(range(BIG_LINES)) - set(numbers))
        raise Fail(f"{len(numbers)} of {BIG_LINES} lines came in order; missing e.g. {missing[:3]}")


def run_fault(fault, caller, door, keys, board, tty):
    """Returns the moment of the fault."""
    caller.wait_for(b"REASON:")
    if fault == "prompt":
        t0 = time.monotonic()
        caller.hang_up()
    elif fault in ("term", "int", "quit"):
        t0 = time.monotonic()
        door.send_signal({"term": signal.SIGTERM, "int": signal.SIGINT, "quit": signal.SIGQUIT}[fault])
    elif fault == "view":
        keys(ALT_V + b"BIG")
        caller.wait_for(b"picking a file")
        time.sleep(0.3)
        t0 = time.monotonic()
        door.send_signal(signal.SIGHUP)
    elif fault == "page":
        caller.send(b"help with a file\r")
        caller.wait_for(b"PAGiNG")
        time.sleep(1)
        t0 = time.monotonic()
        caller.hang_up()
    elif fault == "flood":
        caller.send(b"f" * (1 << 20) + b"\r")
        caller.wait_for(b"PAGiNG", timeout=60)
        t0 = time.monotonic()
        caller.hang_up()
    elif fault == "output":
        mark = show_big_file(caller, keys, board)
        caller.read_until_size(mark + 200 * 1024)
        t0 = time.monotonic()
        caller.hang_up()
    elif fault == "stop":
        mark = show_big_file(caller, keys, board)
        caller.read_until_size(mark + 1024 * 1024)
        time.sleep(5)  # the caller reads nothing
        caller.wait_for(b"Press [Enter]", timeout=60, start=mark)
        check_every_line(caller, caller.got.find(b"line 000000 "))
        caller.send(b"\r")
        time.sleep(0.3)
        t0 = time.monotonic()
        caller.hang_up()
    elif fault == "tstp":
        door.send_signal(signal.SIGTSTP)
        wait_until("the door stopped", lambda: proc_state(door.pid) == "T")
        if tty.settings() != tty.before:
            raise Fail("the stopped door left the sysop's terminal in raw mode")
        drawn = len(tty.shown)
        door.send_signal(signal.SIGCONT)
        wait_until("raw mode again after SIGCONT", tty.raw)
        wait_until("the screen drawn again", lambda: b"\x1b[2J" in tty.shown[drawn:])
        echoed = len(caller.got)
        caller.send(b"abc")
        caller.wait_for(b"abc", start=echoed)
        t0 = time.monotonic()
        door.send_signal(signal.SIGTERM)
    else:
        raise Fail(f"no fault {fault}")
    return t0


def main():
    build, work, line, fault = sys.argv[1:5]
    form, _, flags = line.partition(",")
    telnet = flags == "telnet"
    board = os.path.join(work, "board")
    make_board(build, board, 1 if telnet else 2)
    caller = Caller(form, telnet, work)
    env = dict(os.environ, KORVEX=board, DOORKIT_COM1=caller.setting, DOORKIT_SOUND="none",
               DOORKIT_ROWS="25")
    tty = SysopTty() if fault == "tstp" else None
    keys_fd = None
    if tty:
        env["DOORKIT_LOCAL"] = "tty"
    else:
        fifo = os.path.join(work, "keys")
        os.mkfifo(fifo)
        keys_fd = os.open(fifo, os.O_RDWR)
        env["DOORKIT_LOCAL"] = "keys:" + fifo
    stdio = caller.stdio if caller.stdio else subprocess.DEVNULL
    door = subprocess.Popen([os.path.join(build, "pager/pager"), "1"], cwd=board, env=env,
                            stdin=stdio, stdout=stdio, stderr=open(os.path.join(work, "stderr"), "w"),
                            pass_fds=caller.pass_fds, preexec_fn=tty.preexec if tty else None,
                            start_new_session=not tty)
    try:
        caller.connected()
        t0 = run_fault(fault, caller, door, lambda k: os.write(keys_fd, k), board, tty)
        try:
            code = door.wait(timeout=BOUND_S + 10)
        except subprocess.TimeoutExpired:
            raise Fail("the door did not end")
        took = time.monotonic() - t0
        if code != 0:
            raise Fail(f"exit code {code}")
        if node_status(board) != 0:
            raise Fail(f"NODE.1 holds {node_status(board)}")
        if took > BOUND_S:
            raise Fail(f"ended {took:.2f} s after the fault")
        if tty and tty.settings() != tty.before:
            raise Fail("the sysop's terminal was not put back")
        print(f"ok   {line:<12} {fault:<7} ended in {took:.2f} s")
        return 0
    except Fail as e:
        print(f"FAIL {line:<12} {fault:<7} {e}")
        return 1
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()


if __name__ == "__main__":
    sys.exit(main())
