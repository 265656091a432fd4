#!/usr/bin/env python3
"""Checks on the two screens of a chat, as text captured from tmux panes.

    screens.py same SYSOP CALLER        the door's window (sysop rows 3-25) is the caller's
                                        screen (rows 1-23), row for row
    screens.py at FILE ROW COL TEXT     TEXT stands at ROW, COL (from 1) of the screen
    screens.py order FILE TEXT...       each TEXT is on the screen, on rows in this order
"""
import sys

WIDTH = 80
BAR_ROWS = 2  # the sysop's status bar, which the caller never sees
WINDOW_ROWS = 23


def rows(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    lines += [""] * (25 - len(lines))
    return [line[:WIDTH].rstrip() for line in lines]


def show(title, lines):
    print(f"--- {title}")
    for i, line in enumerate(lines, 1):
        print(f"{i:2} |{line}")


def same(sysop_path, caller_path):
    sysop = rows(sysop_path)[BAR_ROWS:BAR_ROWS + WINDOW_ROWS]
    caller = rows(caller_path)[:WINDOW_ROWS]
    if sysop == caller:
        return True
    for i, (a, b) in enumerate(zip(sysop, caller), 1):
        if a != b:
            print(f"window row {i} differs:\n  sysop  |{a}\n  caller |{b}")
    show("sysop (window rows)", sysop)
    show("caller", caller)
    return False


def at(path, row, col, text):
    line = rows(path)[int(row) - 1]
    c = int(col) - 1
    if line[c:c + len(text)] == text:
        return True
    show(path, rows(path))
    print(f"row {row} column {col} does not hold '{text}'")
    return False


def order(path, *texts):
    lines = rows(path)
    found = []
    for text in texts:
        hits = [i for i, line in enumerate(lines) if text in line]
        if not hits:
            show(path, lines)
            print(f"'{text}' is not on the screen")
            return False
        found.append(hits[0])
    if found != sorted(found):
        show(path, lines)
        print(f"the lines {texts} are out of order (rows {[r + 1 for r in found]})")
        return False
    return True


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    ok = {"same": same, "at": at, "order": order}[cmd](*args)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
