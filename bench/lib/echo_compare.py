#!/usr/bin/env python3
"""The echo of a caller's key on two door programs (this build and another, an older one
say), started in turn in the same run: 50 keys a round at the chat-reason prompt.

    echo_compare.py BOARD WORK PAGER OTHER_PAGER [ROUNDS]
"""
import statistics
import sys

import idle_bench as ib


def main():
    board, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[5]) if len(sys.argv) > 5 else 4
    doors = {"door": sys.argv[3], "other door": sys.argv[4]}
    times = {name: [] for name in doors}
    for r in range(rounds):
        for i, (name, pager) in enumerate(doors.items()):
            door = ib.Door(pager, board, work, f"round{r}-{i}")
            try:
                if ib.read_until(door.sock, b"REASON:") is None:
                    raise RuntimeError(f"{name} never showed its prompt")
                ib.drain(door.sock, 0.3)
                times[name] += ib.echo_times_ms(door.sock, ib.typing(ib.KEYS))
            finally:
                door.close()
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name, t in times.items():
        t.sort()
        print(f"{name:12} echo of {len(t)} keys: median {medians[name]:.3f} ms, "
              f"p90 {t[int(0.9 * len(t))]:.3f} ms")
    print(f"door / other door: {medians['door'] / medians['other door']:.2f}")


if __name__ == "__main__":
    main()
