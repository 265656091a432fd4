# Writes pager/start_path.ld: the functions the pager runs from its start to the caller's
# first byte, in the order they first run, for the link to lay side by side.
#   KORVEX=<board> DOORKIT_COM1=stdio DOORKIT_LOCAL=none DOORKIT_SOUND=none \
#     gdb -q -batch -x pager/start_path_trace.py --args build/pager/pager 1 < <(sleep 60)
# (a board from `doorkit init` with port_speed 38400, built). Under gdb the door is slow
# enough for its line to flush early, so the trace ends at the first write to standard
# output after the door's first look at the clock, where the first screen goes out.
import os
import subprocess

import gdb

program = gdb.current_progspace().filename
out_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "start_path.ld")
gdb.execute("set pagination off")
gdb.execute("starti", to_string=True)
base = None
for line in gdb.execute("info proc mappings", to_string=True).splitlines():
    fields = line.split()
    if fields and fields[-1] == os.path.realpath(program):
        base = int(fields[0], 16)
        break
names = {}
nm = subprocess.run(["nm", "--defined-only", "-S", program], capture_output=True, text=True)
for line in nm.stdout.splitlines():
    fields = line.split()
    if len(fields) == 4 and fields[2] in "tTwW" and int(fields[1], 16) > 0:
        names[int(fields[0], 16)] = fields[3]
for offset in names:
    gdb.Breakpoint("*0x%x" % (base + offset), internal=True, temporary=True)
gdb.Breakpoint("__GI___libc_write", internal=True)
order, seen_clock = [], False
while True:
    gdb.execute("continue", to_string=True)
    frame = gdb.newest_frame().name() or ""
    if "libc_write" in frame:
        if seen_clock and int(gdb.parse_and_eval("$rdi")) == 1:
            break
        continue
    if "HostClock::Now" in frame:
        seen_clock = True
    name = names.get(int(gdb.parse_and_eval("$pc")) - base)
    # The start-up's own sections (constructors, main) the default link already groups;
    # the entry and atexit are taken by their objects below.
    skip = name is None or name in order or name.startswith("_GLOBAL__sub_I")
    if not skip and name not in ("main", "_start", "atexit"):
        order.append(name)
with open(out_path, "w") as f:
    f.write("/* The pager's start-up path: the functions it runs from its start to the caller's\n"
            "   first byte, in the order they first run, side by side in front of the rest of the\n"
            "   program text, so the first screen faults in a few pages of code instead of pages\n"
            "   all over it. Written by pager/start_path_trace.py; a name that no longer exists\n"
            "   matches nothing and the function goes where the default link puts it. */\n")
    f.write("SECTIONS\n{\n  .text.start_path :\n  {\n")
    # The program's entry and the C library's atexit come in whole objects, not in sections
    # of their own.
    f.write("    *crt1.o(.text)\n    *libc_nonshared.a:atexit.oS(.text)\n")
    for name in order:
        f.write("    *(.text.%s)\n" % name)
    f.write("  }\n}\nINSERT BEFORE .text;\n")
print("%d functions to %s" % (len(order), out_path))
