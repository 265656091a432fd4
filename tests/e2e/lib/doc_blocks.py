"""Runs the command blocks of a Markdown document as a sysop would type them.

They run in a scratch directory that stands for / (the document's /opt/doorkit,
/srv/doorkit and /bbs).

Every fenced block must be marked by the comment line before it:
  <!-- check: run -->                    commands: run with bash, must end with 0
  <!-- check: run: a caller on descriptor N -->  the same, with a telnet caller on a socket
                                         as descriptor N, who answers the prompt with Enter
  <!-- check: script -->                 a script; its second line names its path
  <!-- check: file PATH -->              a file's contents, written to PATH
  <!-- check: output | excerpt | not here: WHY -->   nothing to run
Files and scripts are written first, then the run blocks run in their order; then each
script the document gives is started as a board would (`extra` below).

  doc_blocks.py DOC ROOT BIN     ROOT the scratch root, BIN the directory of the built
                                 programs (installed in ROOT/opt/doorkit/bin as sysop-pager
                                 and doorkit)
"""
import os
import re
import socket
import subprocess
import sys
import threading

doc, root, bin_dir = sys.argv[1:4]
PATHS = ("/opt/doorkit", "/srv/doorkit", "/bbs/")


def here(text):
    for p in PATHS:
        text = re.sub(r"(?<![\w./-])" + re.escape(p), root + p, text)
    return text


def blocks():
    lines = open(doc).read().split("\n")
    found, marker, body, inside = [], None, [], False
    for n, line in enumerate(lines, 1):
        if line.startswith("```"):
            if inside:
                found.append((start, marker, "\n".join(body) + "\n"))
                inside = False
                continue
            m = re.match(r"<!-- check: (.*) -->$", lines[n - 2]) if n > 1 else None
            if not m:
                sys.exit(f"{doc}:{n}: a block with no check marker before it")
            marker, body, inside, start = m.group(1), [], True, n
        elif inside:
            body.append(line)
    return found


def fail(where, why):
    sys.exit(f"{doc}:{where}: {why}")


def answer_caller(sock, transcript):
    """A telnet caller: reads until the prompt, answers Enter, reads to the end."""
    seen = b""
    sock.settimeout(20)
    try:
        while b"ChAt REASON:" not in seen:
            data = sock.recv(4096)
            if not data:
                return
            seen += data
        sock.sendall(b"\r")
        while True:
            data = sock.recv(4096)
            if not data:
                break
            seen += data
    except OSError:
        pass
    transcript.append(seen)


def run(where, commands, caller_fd=None):
    env = dict(os.environ, PATH=f"{root}/opt/doorkit/bin:" + os.environ["PATH"])
    transcript, pass_fds, thread = [], (), None
    if caller_fd is not None:
        door_end, caller_end = socket.socketpair()
        os.dup2(door_end.fileno(), caller_fd)
        door_end.close()
        pass_fds = (caller_fd,)
        thread = threading.Thread(target=answer_caller, args=(caller_end, transcript))
        thread.start()
    p = subprocess.run(["bash", "-euo", "pipefail", "-c", here(commands)], cwd=root, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, pass_fds=pass_fds,
                       timeout=60)
    if caller_fd is not None:
        os.close(caller_fd)
        thread.join()
        if not transcript or b"tYPE MORE tHEN NOthING" not in transcript[0] or p.stderr:
            fail(where, "the caller never saw the door answer Enter: " + p.stderr.decode())
    if p.returncode != 0:
        fail(where, f"ended with {p.returncode}: {p.stderr.decode()[-500:]}")


os.makedirs(f"{root}/opt/doorkit/bin")
os.symlink(os.path.join(bin_dir, "pager/pager"), f"{root}/opt/doorkit/bin/sysop-pager")
os.symlink(os.path.join(bin_dir, "tools/doorkit/doorkit"), f"{root}/opt/doorkit/bin/doorkit")
for d in ("srv/doorkit", "bbs/node1"):
    os.makedirs(f"{root}/{d}")

scripts, runs = {}, []
for where, marker, body in blocks():
    if marker == "script":
        m = re.match(r"#!/bin/sh\n# (/\S+):", body)
        if not m:
            fail(where, "a script whose second line names no path")
        path = here(m.group(1))
        with open(path, "w") as f:
            f.write(here(body))
        os.chmod(path, 0o755)
        if subprocess.run(["sh", "-n", path]).returncode != 0:
            fail(where, "the script does not parse")
        scripts[m.group(1)] = where
    elif marker.startswith("file "):
        with open(here(marker[5:]), "w") as f:
            f.write(body.replace("\n", "\r\n"))
    elif marker == "run" or marker.startswith("run: a caller on descriptor "):
        fd = int(marker.rsplit(" ", 1)[1]) if marker != "run" else None
        runs.append((where, body, fd))
    elif not re.match(r"(output|excerpt|not here: .+)$", marker):
        fail(where, f"unknown check marker '{marker}'")
for where, body, fd in runs:
    run(where, body, fd)


# The scripts a board calls, called as the document says, on the DORINFO1.DEF it shows.
def read_until(fd, seen, text):
    while text not in seen:
        data = os.read(fd, 4096)
        if not data:
            break
        seen += data
    return seen


def stdio_call(where, path):
    p = subprocess.Popen([here(path), f"{root}/bbs/node1/DORINFO1.DEF"], cwd=root,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    seen = read_until(p.stdout.fileno(), b"", b"ChAt REASON:")
    p.stdin.write(b"\r")
    p.stdin.flush()
    # The line stays up until the door has answered: a closed one is a caller gone.
    seen = read_until(p.stdout.fileno(), seen, b"tYPE MORE tHEN NOthING")
    out, err = p.communicate(timeout=60)
    # A normal end says nothing on standard error (a lost carrier would).
    if p.returncode != 0 or err or b"tYPE MORE tHEN NOthING" not in seen:
        fail(where, f"{path} ended with {p.returncode}: {err.decode()[-300:]}")


def tcp_call(where, path):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    port = server.getsockname()[1]
    p = subprocess.Popen([here(path), f"{root}/bbs/node1/DORINFO1.DEF", str(port)], cwd=root,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    server.settimeout(20)
    conn, _ = server.accept()
    transcript = []
    answer_caller(conn, transcript)
    conn.close()
    err = p.communicate(timeout=60)[1]
    if p.returncode != 0 or err or not transcript or b"tYPE MORE tHEN NOthING" not in transcript[0]:
        fail(where, f"{path} ended with {p.returncode}: {err.decode()[-300:]}")


extra = {"/opt/doorkit/pager-stdio": stdio_call, "/opt/doorkit/pager-tcp": tcp_call}
for path, where in scripts.items():
    if path in extra:
        extra[path](where, path)
print(f"{doc}: {len(runs)} command blocks and {len(scripts)} scripts ran")
