#!/usr/bin/env python3
"""The echo of a caller's key on this build's door and on other door programs (an older
build, the plain C poll server), started in turn in the same run: 50 keys a round at the
chat-reason prompt. Each round starts every program once, one after the other, so the
figures are pairs taken back to back.

    echo_compare.py BOARD WORK ROUNDS PAGER OTHER [MORE...]

The last program is the reference each is given against.
"""
import os
import statistics
import sys

import idle_bench as ib


def main():
    board, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    programs = sys.argv[4:]
    names = ["door"] + [os.path.basename(p) for p in programs[1:]]
    names = [n if names.count(n) == 1 else f"{n} {i}" for i, n in enumerate(names)]
    times = {name: [] for name in names}
    round_medians = {name: [] for name in names}
    for r in range(rounds):
        for i, (name, pager) in enumerate(zip(names, programs)):
            door = ib.Door(pager, board, work, f"round{r}-{i}")
            try:
                if ib.read_until(door.sock, b"REASON:") is None:
                    raise RuntimeError(f"{name} never showed its prompt")
                ib.drain(door.sock, 0.3)
                got = ib.echo_times_ms(door.sock, ib.typing(ib.KEYS))
                times[name] += got
                round_medians[name].append(statistics.median(got))
            finally:
                door.close()
    reference = names[-1]
    ref = statistics.median(times[reference])
    print(f"{rounds} rounds of {ib.KEYS} keys, the programs in turn in each round")
    for name in names:
        t = sorted(times[name])
        median = statistics.median(t)
        ratios = [a / b for a, b in zip(round_medians[name], round_medians[reference])]
        print(f"{name:16} echo of {len(t)} keys: median {median:.3f} ms, "
              f"p90 {t[int(0.9 * len(t))]:.3f} ms, {median / ref:.2f} x {reference} "
              f"(median of the rounds' ratios {statistics.median(ratios):.2f})")


if __name__ == "__main__":
    main()
