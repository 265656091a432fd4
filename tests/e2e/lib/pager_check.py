#!/usr/bin/env python3
"""Checks for the pager's whole-program tests: what the caller received, what the sysop's
terminal shows, and what the speaker played.

  pager_check.py caller RAW SYSOP REASON END [--utf8]
      RAW is everything the caller's client wrote out. It must hold, byte for byte, the
      title screen, the prompt, the echo of REASON and what follows; END says how the
      run ended: `full` (48 frames and the closing message), `stopped` (a key ended the
      paging after some frames; their number is printed), `nothing` (the reason was
      refused), `away` (the sysop is not available), `lost-prompt` or `lost-paging`
      (the caller hung up: the stream stops there). With --utf8 the caller's line has the
      UTF-8 filter (text in UTF-8, the clear screen followed by a cursor home); with
      --typo the caller typed REASON with "zz" before its last character and took them
      back with two Backspaces, which the door echoes as BS, blank, BS each.
  pager_check.py title CAPTURE_E
      a `tmux capture-pane -e` of the sysop's terminal at the prompt: the art in its
      colours below the status bar, the green prompt.
  pager_check.py reason CAPTURE_E REASON
      the reason in cyan on the art's fourth line, at most 28 characters of it.
  pager_check.py frames CAPTURE_E K
      the first K frames' glyphs in their colours on the art's last line (K = `any`:
      whatever number is shown; it is printed).
  pager_check.py tones LIST [COUNT]
      LIST is wav_tones.py's output: COUNT (default 48) tones between 100 and 399 Hz, each
      never shorter than 150 ms and at most 190 ms; with 48, the whole animation from
      7.2 s to 48 times 190 ms.
  pager_check.py log-tones LOG
      a DOORKIT_SOUND=log:FILE record: prints the number of tones.
"""
import pathlib
import re
import sys

ESC = "\x1b"
LINE_END = "\n\r"  # the UART path sends LF before CR

# The title art exactly as the door prints it, colour codes included: the raw string of
# the door's own source.
ART_SOURCE = pathlib.Path(__file__).resolve().parents[3] / "pager" / "title_art.h"
ART = re.search(r'R"art\((.*?)\)art"', ART_SOURCE.read_text(encoding="latin-1"),
                re.S).group(1).split("\n")[:-1]
ART_WIDTHS = [54, 60, 61, 60, 75, 61, 61, 61]

# @Xhh in ANSI: the foreground part, then the background part.
FOREGROUND = ["[0;30", "[0;34", "[0;32", "[0;36", "[0;31", "[0;35", "[0;33", "[0;37",
              "[1;30", "[1;34", "[1;32", "[1;36", "[1;31", "[1;35", "[1;33", "[1;37"]
BACKGROUND = [";40", ";44", ";42", ";46", ";41", ";45", ";43", ";47",
              ";40;5", ";44;5", ";42;5", ";46;5", ";41;5", ";45;5", ";43;5", ";47;5"]

CROSS = "\xd7"  # the box-drawing cross of the PC character set
GLYPHS = ("xX" + CROSS + ("XxxX" + CROSS) * 4 + "  " + ("XxxX" + CROSS) * 4 + "Xxx")
LIGHT_FRAMES = set(range(1, 4)) | set(range(9, 14)) | set(range(19, 24)) | \
    set(range(31, 36)) | set(range(41, 46))

# The door's window starts below the two status bar rows.
WINDOW_TOP = 3
# The terminal's colour numbers of the PC colours 0..15.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def ansi_colours(text):
    def sequence(m):
        return ESC + FOREGROUND[int(m.group(2), 16)] + BACKGROUND[int(m.group(1), 16)] + "m"
    return re.sub(r"@X([0-9A-F])([0-9A-F])", sequence, text)


def plain(text):
    return re.sub(r"@X[0-9A-F]{2}", "", text)


def goto(column, row):
    return f"{ESC}[{row};{column}H"


def frame(k):
    if k in (24, 25):
        return ESC + "[1C"
    return ansi_colours("@X0B" if k in LIGHT_FRAMES else "@X03") + GLYPHS[k - 1]


def title(utf8=False):
    s = ESC + "[2J" + (ESC + "[H" if utf8 else "") + LINE_END + goto(1, 4)
    for line in ART:
        s += ansi_colours(line) + LINE_END
    return s


def prompt():
    return goto(8, 9) + ansi_colours("@X02 ChAt REASON:@X07")


def paging(sysop):
    return (goto(9, 9) + ansi_colours(f"           @X02 PlEASE WAit PAGiNG {sysop}            ") +
            goto(16, 7) + goto(10, 11))


def closing(sysop):
    return goto(8, 9) + ansi_colours(f" @X02 i tHINK {sysop} dOSENt WhANt tO ChAt With YOU :)  ")


def to_caller(text, utf8):
    """The door's code page 437 text as the caller's bytes."""
    if not utf8:
        return text.encode("latin-1")
    return "".join(ch if ord(ch) < 0x80 else bytes([ord(ch)]).decode("cp437")
                   for ch in text).encode("utf-8")


def check_art_widths():
    for line, width in zip(ART, ART_WIDTHS):
        if len(plain(line)) != width:
            fail(f"art line {line!r} is {len(plain(line))} wide, not {width}")


def show_difference(got, want):
    n = 0
    while n < min(len(got), len(want)) and got[n] == want[n]:
        n += 1
    fail(f"caller's bytes differ at {n}:\n  got  {got[max(0, n - 40):n + 60]!r}\n"
         f"  want {want[max(0, n - 40):n + 60]!r}")


def check_caller(raw_path, sysop, reason, end, *flags):
    utf8 = "--utf8" in flags
    reason = reason.encode("cp437").decode("latin-1")  # as the door holds it
    echo = reason
    if "--typo" in flags:
        echo = reason[:-1] + "zz" + "\b \b" * 2 + reason[-1:]
    raw = open(raw_path, "rb").read()
    start = raw.find(b"\x1b[2J")
    if start < 0:
        fail("the caller never saw the screen cleared")
    got = raw[start:]

    def exactly(text):
        want = to_caller(text, utf8)
        if got != want:
            show_difference(got, want)

    if end == "away":
        return exactly(title(utf8) + goto(8, 9) + ansi_colours(
            f"           @X02 SORRY {sysop} iS NOt At hOME           ") + goto(1, 12))
    head = title(utf8) + prompt() + echo
    if end == "lost-prompt":
        return exactly(head)
    head += LINE_END
    if end == "nothing":
        return exactly(head + goto(9, 9) + ansi_colours(
            "           @X02 tYPE MORE tHEN NOthING!!              ") + goto(1, 12))
    head += paging(sysop)
    frames = [frame(k) for k in range(1, 49)]
    if end == "full":
        return exactly(head + "".join(frames) + closing(sysop) + goto(1, 12))
    if end == "stopped":
        # A key ended the paging: the frames up to it, then no closing message.
        for k in range(1, 49):
            if got == to_caller(head + "".join(frames[:k]) + goto(8, 9) + goto(1, 12), utf8):
                print(k)
                return
        show_difference(got, to_caller(head + frames[0] + goto(8, 9) + goto(1, 12), utf8))
    if end == "lost-paging":
        # The caller hung up during the animation: what arrived is the start of it.
        whole = to_caller(head + "".join(frames), utf8)
        if not (whole.startswith(got) and got.startswith(to_caller(head + frames[0], utf8))):
            show_difference(got, whole)
        return
    fail(f"unknown end {end}")


def cells(capture_path):
    """A capture-pane -e as rows of (character, foreground, background)."""
    text = open(capture_path, encoding="utf-8").read()
    fg, bg = 7, 0
    rows, row = [], []
    i = 0
    while i < len(text):
        if text[i] == ESC:
            m = re.match(r"\x1b\[([0-9;]*)m", text[i:])
            if not m:
                fail(f"unexpected sequence in the capture: {text[i:i + 10]!r}")
            for p in (m.group(1) or "0").split(";"):
                p = int(p or 0)
                if p == 0:
                    fg, bg = 7, 0
                elif 30 <= p <= 37:
                    fg = p - 30
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 40 <= p <= 47:
                    bg = p - 40
                elif p == 39:
                    fg = 7
                elif p == 49:
                    bg = 0
            i += m.end()
            continue
        if text[i] == "\n":
            rows.append(row)
            row = []
        else:
            row.append((text[i], fg, bg))
        i += 1
    rows.append(row)
    return rows


def ansi(pc):
    return ANSI_OF_PC[pc % 8] + (8 if pc >= 8 else 0)


def art_cells(n):
    """Art line n (1..8) as (character, PC colour) for each column."""
    out, colour = [], 7
    for m in re.finditer(r"@X0([0-9A-F])|(.)", ART[n - 1], re.S):
        if m.group(1):
            colour = int(m.group(1), 16)
        else:
            out.append((m.group(2), colour))
    return out


def screen_cell(rows, column, window_row):
    row = rows[window_row + WINDOW_TOP - 2]
    return row[column - 1] if column - 1 < len(row) else (" ", 7, 0)


def expect_cell(rows, column, window_row, ch, pc_colour):
    got = screen_cell(rows, column, window_row)
    want = (ch, ansi(pc_colour), 0)
    # A blank shows no colour: compare blanks by character only.
    if got[0] != want[0] or (ch != " " and got[1:] != want[1:]):
        fail(f"window row {window_row} column {column} shows {got}, not {want}")


def check_title(capture_path):
    rows = cells(capture_path)
    if "User:" not in "".join(c for c, _, _ in rows[0]):
        fail("the status bar is not on the first row")
    for n in range(1, 9):
        for column, (ch, colour) in enumerate(art_cells(n), start=1):
            if n == 6 and column >= 8:
                break  # the prompt stands there
            expect_cell(rows, column, 3 + n, ch, colour)
    for column, ch in enumerate(" ChAt REASON:", start=8):
        expect_cell(rows, column, 9, ch, 2)


def check_reason(capture_path, reason):
    rows = cells(capture_path)
    shown = ("ChAt REASON: " + reason)[:41]
    for column, ch in enumerate(shown, start=16):
        expect_cell(rows, column, 7, ch, 3)
    after = screen_cell(rows, 16 + len(shown), 7)[0]
    if after != " ":
        fail(f"the reason runs on past 28 characters: {after!r}")


def check_frames(capture_path, count):
    rows = cells(capture_path)
    art = art_cells(8)
    shown = 0
    for k in range(1, 49):
        column = 9 + k
        ch, fg, _ = screen_cell(rows, column, 11)
        if k in (24, 25):
            continue
        glyph = bytes([ord(GLYPHS[k - 1])]).decode("cp437")
        if ch == glyph and fg == ansi(11 if k in LIGHT_FRAMES else 3):
            shown = k
            continue
        if ch == art[column - 1][0]:
            break
        fail(f"frame {k} shows {ch!r} in colour {fg}")
    # Everything after the last frame drawn is still the art.
    for column in range(10 + shown, 62):
        if screen_cell(rows, column, 11)[0] != art[column - 1][0]:
            fail(f"column {column} of the last art line is not the art's after frame {shown}")
    if count == "any":
        print(shown)
    elif shown != int(count) and not (int(count) in (24, 25) and shown == 23):
        fail(f"{shown} frames shown, not {count}")


TONE_MS = 150
SAMPLE_SLACK_MS = 0.2  # one 8 kHz sample and the rounding of the printed length
LATE_WAKE_MS = 40


def check_tones(list_path, count="48"):
    tones = []
    for line in open(list_path):
        start, length, hz = line.split()[:3]
        tones.append((float(start), float(length), int(hz)))
    if len(tones) != int(count):
        fail(f"{len(tones)} tones, not {count}: {tones}")
    # A tone is never shorter than asked: the recording may lose less than one sample at
    # each end, and lengths are printed to a tenth. A loaded machine, or a sanitized build,
    # may wake the door late from its delay, never early; the exact lengths, taken on the
    # emulated clock, are the unit tests'.
    for start, length, hz in tones:
        if not TONE_MS - SAMPLE_SLACK_MS <= length <= TONE_MS + LATE_WAKE_MS:
            fail(f"the tone at {start} ms lasts {length} ms")
        if not 100 <= hz <= 399:
            fail(f"the tone at {start} ms is {hz} Hz")
    if int(count) == 48:
        whole = tones[-1][0] + tones[-1][1] - tones[0][0]
        if not 48 * TONE_MS - SAMPLE_SLACK_MS <= whole <= 48 * (TONE_MS + LATE_WAKE_MS):
            fail(f"the animation took {whole:.1f} ms")
        print(f"48 tones, the animation {whole:.1f} ms")


def count_log_tones(log_path):
    ons = [line for line in open(log_path) if line.split()[1:2] == ["on"]]
    print(len(ons))


if __name__ == "__main__":
    check_art_widths()
    commands = {"caller": check_caller, "title": check_title, "reason": check_reason,
                "frames": check_frames, "tones": check_tones, "log-tones": count_log_tones}
    commands[sys.argv[1]](*sys.argv[2:])
