#!/usr/bin/env python3
"""Lists the tones in a speaker recording: one line per tone, `START_MS LENGTH_MS HZ`.

The recording (DOORKIT_SOUND=wav:FILE) is a 16-bit square wave while the speaker is on and
silence while it is off, with each new tone starting its wave afresh at the high level.
The door turns the speaker off and on again within microseconds between two tones, well
under one sample, so most tones follow each other with no silent sample between them: a
tone is found as the stretch that one square wave explains, and the next one starts where
a fresh wave at another frequency takes over. The frequency printed is the peak of sox's spectrum of
that stretch (`stat -freq`), so the check does not rest on our own arithmetic alone.

With --model the frequency the wave model fitted is printed as a fourth column.
"""
import re
import struct
import subprocess
import sys
import wave

LOWEST_HZ, HIGHEST_HZ = 20, 4000


def read_levels(path):
    """Sample rate and each sample as +1, -1 or 0 (silence)."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            sys.exit(f"{path}: expected mono 16-bit PCM")
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    samples = struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])
    return rate, [(s > 0) - (s < 0) for s in samples]


class Recording:
    def __init__(self, rate, levels):
        self.rate = rate
        self.levels = levels
        # Where each run of equal samples ends (exclusive), for fast flip lookups.
        self.run_end = [0] * len(levels)
        end = len(levels)
        for i in range(len(levels) - 1, -1, -1):
            if i + 1 < len(levels) and levels[i + 1] != levels[i]:
                end = i + 1
            self.run_end[i] = end

    def reach(self, start, hz, limit):
        """How far (exclusive) a wave of `hz` begun at `start` explains the samples."""
        if self.levels[start] != 1:
            return start
        k, level, j = start, 1, 1
        while k < limit:
            flip = start + -(-j * self.rate // (2 * hz))  # ceil(j * rate / (2 hz))
            end = min(self.run_end[k], limit)
            if self.levels[k] != level:
                return k
            if end < min(flip, limit):
                return end  # the samples flip before the wave would
            if flip >= limit:
                return limit
            if end > flip:
                return flip  # the wave flips but the samples do not
            k, level, j = flip, -level, j + 1
        return limit

    def best_wave(self, starts, limit, hints):
        best = (starts[0], 0, starts[0])
        for start in starts:
            for hz in hints:
                r = self.reach(start, hz, limit)
                if r > best[2]:
                    best = (start, hz, r)
        return best


def half_period_hints(rec, start, limit):
    """Frequencies worth trying for a tone whose wave begins near `start`."""
    runs, k = [], start
    while k < limit and len(runs) < 6:
        end = min(rec.run_end[k], limit)
        runs.append(end - k)
        k = end
    inner = runs[1:5] or runs
    if not inner:
        return []
    # A half period of P samples shows as runs of floor(P) and ceil(P) samples.
    half = sorted(inner)[len(inner) // 2]
    lo = max(LOWEST_HZ, rec.rate // (2 * (half + 1)) - 1)
    hi = min(HIGHEST_HZ, rec.rate // (2 * max(half - 1, 1)) + 1)
    return range(lo, hi + 1)


def tones_in_stretch(rec, first, limit):
    """Splits one stretch of non-silent samples into tones: (start, end, hz) each."""
    out, start = [], first
    while start < limit:
        hints = half_period_hints(rec, start, limit)
        s, hz, end = rec.best_wave([start], limit, hints) if hints else (start, 0, limit)
        if end <= s:
            end, hz = limit, 0
        if end >= limit:
            out.append((s, limit, hz))
            break
        # The next tone began at or a little before the first sample this wave fails on
        # (the two agree at most until this wave's next flips): try every high sample
        # back to two of its half periods before it.
        back = max(s + 1, end - 2 * (rec.rate // (2 * hz) + 1) - 1)
        starts = [b for b in range(end, back - 1, -1) if rec.levels[b] == 1]
        hints = half_period_hints(rec, end, limit)
        nxt, _, _ = rec.best_wave(starts, limit, hints) if starts and hints else (end, 0, 0)
        out.append((s, nxt, hz))
        start = nxt
    return out


def segments(rec):
    n = len(rec.levels)
    out, i = [], 0
    while i < n:
        if rec.levels[i] == 0:
            i = rec.run_end[i]
            continue
        j = i
        while j < n and rec.levels[j] != 0:
            j = rec.run_end[j]
        out.extend(tones_in_stretch(rec, i, j))
        i = j
    return out


def sox_frequency(path, start_s, length_s):
    """The strongest line of sox's spectrum of the stretch (stat -freq), refined between its
    neighbours. A square wave's fundamental carries most of its power; sox's "Rough
    frequency" is no use here, as it grows with the square root of a square wave's."""
    r = subprocess.run(
        ["sox", path, "-n", "trim", f"{start_s:.6f}", f"{length_s:.6f}", "stat", "-freq"],
        capture_output=True, text=True)
    bins = []
    for line in r.stderr.splitlines():
        parts = line.split()
        if len(parts) != 2:
            continue
        try:
            bins.append((float(parts[0]), float(parts[1])))
        except ValueError:
            continue
    if len(bins) < 3:
        return -1
    i = max(range(1, len(bins) - 1), key=lambda k: bins[k][1])
    (f0, a), (f1, b), (_, c) = bins[i - 1], bins[i], bins[i + 1]
    denom = a - 2 * b + c
    shift = 0.5 * (a - c) / denom if denom else 0.0
    return round(f1 + shift * (f1 - f0))


def main():
    args = [a for a in sys.argv[1:] if a != "--model"]
    show_model = "--model" in sys.argv[1:]
    path = args[0]
    rec = Recording(*read_levels(path))
    for start, end, model_hz in segments(rec):
        hz = sox_frequency(path, start / rec.rate, (end - start) / rec.rate)
        line = f"{start * 1000 / rec.rate:.1f} {(end - start) * 1000 / rec.rate:.1f} {hz}"
        print(line + (f" {model_hz}" if show_model else ""))


if __name__ == "__main__":
    main()
