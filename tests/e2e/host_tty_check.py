#!/usr/bin/env python3
"""Checks for host_tty.sh: what the sysop's terminal shows and what reached it.

  host_tty_check.py glyphs CAPTURE       rows 1-4 show code page 437 00h-FFh
  host_tty_check.py colours CAPTURE_E    rows 6-8 show the PC colours (capture-pane -e)
  host_tty_check.py raw RAW [BELS]       only CSI sequences, no raw control byte but
                                        BELS bells (the bell sound) in all
  host_tty_check.py dump DUMP CAPTURE N  the dump is well formed, its first N rows as shown
"""
import re
import sys

LOW = [0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
       0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
       0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
       0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def glyph(b):
    if b < 0x20:
        return chr(LOW[b])
    if b == 0x7F:
        return "\u2302"
    if b < 0x80:
        return chr(b)
    return bytes([b]).decode("cp437")


def ansi(pc):
    return ANSI_OF_PC[pc % 8] + (8 if pc >= 8 else 0)


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def check_glyphs(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    for row in range(4):
        want = "".join(glyph(row * 64 + i) for i in range(64))
        got = lines[row]
        if got.rstrip(" ") != want.rstrip(" "):
            fail("row %d shows %r, not %r" % (row + 1, got, want))


def cells_with_colours(text):
    """Interprets SGR across the whole capture: rows of (char, fg, bg, blink)."""
    fg, bg, blink = None, None, False
    rows, row = [], []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\x1b":
            m = re.match(r"\x1b\[([0-9;]*)m", text[i:])
            if not m:
                fail("unexpected sequence in capture at %d: %r" % (i, text[i:i + 10]))
            for p in (m.group(1) or "0").split(";"):
                p = int(p or 0)
                if p == 0:
                    fg, bg, blink = None, None, False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif p == 39:
                    fg = None
                elif 40 <= p <= 47:
                    bg = p - 40
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p == 49:
                    bg = None
                elif p == 5:
                    blink = True
                elif p == 25:
                    blink = False
            i += m.end()
            continue
        if c == "\n":
            rows.append(row)
            row = []
        else:
            row.append((c, fg, bg, blink))
        i += 1
    rows.append(row)
    return rows


def check_colours(path):
    rows = cells_with_colours(open(path, encoding="utf-8").read())
    for c in range(16):
        want = (chr(ord("A") + c), ansi(c), 0, False)
        if rows[5][c] != want:
            fail("row 6 col %d is %r, not %r" % (c + 1, rows[5][c], want))
    for c in range(8):
        want = (chr(ord("a") + c), 15, ansi(c), False)
        if rows[6][c] != want:
            fail("row 7 col %d is %r, not %r" % (c + 1, rows[6][c], want))
    for c in range(16):
        want = (str(c % 10), 15, ansi(c % 8), True)
        if rows[7][c] != want:
            fail("row 8 col %d is %r, not %r" % (c + 1, rows[7][c], want))


def check_raw(path, bels="0"):
    raw = open(path, "rb").read()
    runs = 0
    rang = 0
    start = 0
    while True:
        begin = raw.find(b"\x1b[?7l", start)
        if begin < 0:
            break
        end = raw.find(b"\x1b[?7h", begin)
        if end < 0:
            fail("a run never restored the terminal modes")
        seg = raw[begin:end]
        runs += 1
        text = bytearray()
        i = 0
        while i < len(seg):
            b = seg[i]
            if b == 0x1B:
                m = re.match(rb"\x1b\[[0-9;?]*[@-~]", seg[i:])
                if not m:
                    fail("run %d: ESC not starting a CSI sequence: %r" % (runs, seg[i:i + 8]))
                i += m.end()
                continue
            if b == 0x07:
                rang += 1
                i += 1
                continue
            if b < 0x20 or b == 0x7F:
                fail("run %d: raw control byte %02Xh reached the terminal" % (runs, b))
            text.append(b)
            i += 1
        decoded = text.decode("utf-8")
        for ch in decoded:
            if 0x80 <= ord(ch) <= 0x9F:
                fail("run %d: C1 control U+%04X reached the terminal" % (runs, ord(ch)))
        start = end
    if runs == 0:
        fail("no run found in the terminal output")
    if rang != int(bels):
        fail("%d bells rang, not %s" % (rang, bels))
    print("raw output of %d runs checked" % runs)


def check_dump(dump_path, capture_path, compare_rows):
    dump = open(dump_path, encoding="utf-8").read().split("\n")
    shown = open(capture_path, encoding="utf-8").read().split("\n")
    m = re.fullmatch(r"rows=(\d+) cursor=(\d+),(\d+) border=(\d+) lights=([cC][nN][sS])", dump[0])
    if not m:
        fail("dump header %r" % dump[0])
    rows = int(m.group(1))
    for r in range(rows):
        if len(dump[1 + r]) != 80:
            fail("dump row %d has %d glyphs" % (r + 1, len(dump[1 + r])))
        if r < int(compare_rows) and dump[1 + r].rstrip(" ") != shown[r].rstrip(" "):
            fail("dump row %d %r differs from the terminal %r" % (r + 1, dump[1 + r], shown[r]))
    if len(dump) != 1 + 2 * rows + 1 or dump[-1] != "":
        fail("dump has %d lines for %d rows" % (len(dump), rows))
    for r in range(rows):
        if not re.fullmatch(r"[0-9A-F]{160}", dump[1 + rows + r]):
            fail("dump attribute row %d %r" % (r + 1, dump[1 + rows + r]))


if __name__ == "__main__":
    what = sys.argv[1]
    {"glyphs": check_glyphs, "colours": check_colours, "raw": check_raw,
     "dump": check_dump}[what](*sys.argv[2:])
