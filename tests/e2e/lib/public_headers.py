#!/usr/bin/env python3
"""Lists the public headers of a source tree: doorkit/door.h and every header it includes,
directly or not, one path a line relative to the tree, sorted.

  public_headers.py SOURCE_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def closure(root, start):
    found, todo = set(), [start]
    while todo:
        header = todo.pop()
        if header in found:
            continue
        found.add(header)
        with open(os.path.join(root, header), encoding="utf-8") as f:
            for line in f:
                m = INCLUDE.match(line)
                if m and os.path.exists(os.path.join(root, m.group(1))):
                    todo.append(m.group(1))
    return sorted(found)


if __name__ == "__main__":
    print("\n".join(closure(sys.argv[1], "doorkit/door.h")))
