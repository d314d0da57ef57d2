#!/usr/bin/env python3
"""Where a program's page faults land: each fault's data address from `perf record -e page-faults -d`,
mapped to the object and ELF section (or heap, stack, anonymous memory) it falls in, and the code that
took it.

  fault-map.py <perf.data>               report of a recorded run
  fault-map.py --run <core> <program> [args...]   record one run pinned to <core>, then report
"""
import collections
import re
import subprocess
import sys


def sections(path, cache={}):
    if path not in cache:
        out = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True).stdout
        found = []
        for line in out.splitlines():
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
            if m and int(m.group(3), 16):
                found.append((int(m.group(3), 16), int(m.group(3), 16) + int(m.group(4), 16), m.group(1)))
        cache[path] = found
    return cache[path]


def main():
    args = sys.argv[1:]
    data = "/tmp/fault-map.data"
    if args and args[0] == "--run":
        core, program = args[1], args[2:]
        subprocess.run(["taskset", "-c", core, "perf", "record", "-q", "-e", "page-faults", "-c", "1", "-d",
                        "-o", data, "--"] + program, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elif args:
        data = args[0]
    else:
        sys.exit(__doc__)
    out = subprocess.run(["perf", "script", "-i", data, "--show-mmap-events", "-F", "ip,sym,dso,addr"],
                         capture_output=True, text=True).stdout
    bases = {}     # object path -> load base (start of its offset-0 mapping)
    maps = []      # (start, end, name)
    where = collections.Counter()
    by_code = collections.Counter()
    mmap = re.compile(r"PERF_RECORD_MMAP2? .*\[0x([0-9a-f]+)\((0x[0-9a-f]+)\) @ (0x[0-9a-f]+|0) .*\]: \S+ (.*)$")
    for line in out.splitlines():
        m = mmap.search(line)
        if m:
            start, size, off, name = int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16), m.group(4)
            if name.startswith("/") and off == 0 and name not in bases:
                bases[name] = start
            maps.append((start, start + size, name))
            continue
        if line.startswith("PERF_RECORD"):
            continue
        parts = line.split()
        if len(parts) < 2:
            continue
        # perf prints the data address (with its symbol and object) before the instruction's.
        try:
            addr = int(parts[0], 16)
        except ValueError:
            continue
        objs = re.findall(r"\(([^()]*)\)$|\(([^()]*)\)\s", line + " ")
        code_obj = [a or b for a, b in objs][-1] if objs else "?"
        label = None
        for path, base in bases.items():
            for lo, hi, name in sections(path):
                if lo <= addr - base < hi:
                    label = f"{path.rsplit('/', 1)[-1]} {name}"
                    break
            if label:
                break
        if not label:
            for lo, hi, name in reversed(maps):
                if lo <= addr < hi:
                    label = name.rsplit("/", 1)[-1] if name.startswith("/") else name
                    break
        if not label:
            label = "kernel" if addr >= 1 << 47 else "unmapped"
        where[label] += 1
        by_code[(label, code_obj.rsplit("/", 1)[-1])] += 1
    total = sum(where.values())
    print(f"{total} faults")
    print("| faults | where (object, section) |\n|---:|---|")
    shown = where.most_common(30)
    for label, n in shown:
        print(f"| {n} | {label} |")
    rest = total - sum(n for _, n in shown)
    if rest:
        print(f"| {rest} | {len(where) - len(shown)} other places |")
    print("\n| faults | where | taken by code in |\n|---:|---|---|")
    for (label, obj), n in by_code.most_common(25):
        print(f"| {n} | {label} | {obj} |")


main()
