#!/usr/bin/env python3
"""A caller on a plain TCP connection, no telnet: a terminal of today behind a raw socket.

  raw_caller.py PORT RAW KEYS
      waits for the reason prompt, sends KEYS (a Python bytes literal, e.g.
      'b"caf\\x7f\\xc3\\xa9\\r\\n"'), then reads until the door closes the connection.
      Everything received goes to RAW.
"""
import ast
import socket
import sys
import time

port, raw_path, keys = int(sys.argv[1]), sys.argv[2], ast.literal_eval(sys.argv[3])
deadline = time.monotonic() + 60
sock = socket.create_connection(("127.0.0.1", port), timeout=5)
sock.settimeout(1)
received = b""
sent = False
while time.monotonic() < deadline:
    try:
        data = sock.recv(65536)
    except socket.timeout:
        data = None
    if data == b"":
        break
    if data:
        received += data
    if not sent and b"REASON:" in received:
        sock.sendall(keys)
        sent = True
open(raw_path, "wb").write(received)
if not sent:
    sys.exit("the caller never got the prompt")
if time.monotonic() >= deadline:
    sys.exit("the door never ended the call")
