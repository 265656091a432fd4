#!/usr/bin/env python3
"""Lists the tones in a speaker recording: one line per tone, `START_MS LENGTH_MS HZ`.

A tone is a run of non-silent samples (the recording is a square wave while the speaker is
on, silence while off). The length comes from the samples; the frequency is what sox's
`stat` effect measures on that stretch, so the check does not rest on our own arithmetic.
"""
import re
import subprocess
import sys
import wave


def segments(path):
    with wave.open(path, "rb") as w:
        rate = w.getframerate()
        width = w.getsampwidth()
        data = w.readframes(w.getnframes())
    step = width * 1
    n = len(data) // step
    silent = [data[i * step:(i + 1) * step] in (b"\x00" * width, b"\x80") for i in range(n)]
    out, start = [], None
    # Short silent gaps inside a tone are half-periods at zero crossings only for sine waves;
    # a square wave has none, so any silent sample ends a tone.
    for i, s in enumerate(silent + [True]):
        if not s and start is None:
            start = i
        elif s and start is not None:
            out.append((start, i - start))
            start = None
    return rate, out


def sox_frequency(path, start_s, length_s):
    r = subprocess.run(["sox", path, "-n", "trim", f"{start_s:.4f}", f"{length_s:.4f}", "stat"],
                       capture_output=True, text=True)
    m = re.search(r"Rough\s+frequency:\s+(-?\d+)", r.stderr)
    return int(m.group(1)) if m else -1


def main():
    path = sys.argv[1]
    rate, segs = segments(path)
    for start, length in segs:
        hz = sox_frequency(path, start / rate, length / rate)
        print(f"{start * 1000 / rate:.1f} {length * 1000 / rate:.1f} {hz}")


if __name__ == "__main__":
    main()
