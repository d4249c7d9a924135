#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Fails unless a running TOOL has no writable page inside its GNU_RELRO range.

Usage: relro_mapped.py READELF TOOL. A program header says which range should be
read-only once the program is relocated; only the running program's mappings say whether
it is. The tool is started with enough answers to fill a pipe that nobody reads, so that
it waits in write(2) after main has begun, and its /proc/<pid>/maps is read then. A tool
whose header has no GNU_RELRO passes, since nothing is claimed for it.
"""

import os
import re
import subprocess
import sys
import time


def relro_range(readelf, tool):
    out = subprocess.run([readelf, "-W", "-l", tool], check=True, capture_output=True,
                         text=True).stdout
    loads = re.findall(r"^\s+LOAD\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)", out, re.M)
    relro = re.search(r"^\s+GNU_RELRO\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)\s+0x[0-9a-f]+\s+"
                      r"0x[0-9a-f]+\s+(0x[0-9a-f]+)", out, re.M)
    if relro is None:
        return None
    first_vaddr = min(int(v, 16) for off, v in loads if int(off, 16) == 0)
    return first_vaddr, int(relro.group(1), 16), int(relro.group(2), 16)


def main():
    readelf, tool = sys.argv[1:3]
    found = relro_range(readelf, tool)
    if found is None:
        print(f"{tool}: no GNU_RELRO, nothing to check")
        return 0
    first_vaddr, vaddr, size = found
    page = os.sysconf("SC_PAGE_SIZE")
    read, write = os.pipe()
    proc = subprocess.Popen([tool] + ["--version"] * 20000, stdout=write,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        # Waiting in write(2) on the full pipe: sleeping, with the pipe's 64 KiB taken.
        for _ in range(500):
            with open(f"/proc/{proc.pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            if state == "S":
                break
            time.sleep(0.01)
        with open(f"/proc/{proc.pid}/maps") as f:
            maps = f.read().splitlines()
    finally:
        proc.kill()
        proc.wait()
        os.close(read)
    # address, permissions, offset, device, inode and the path, which may hold blanks.
    fields = [m.split(maxsplit=5) for m in maps]
    real = os.path.realpath(tool)
    mine = [f for f in fields if len(f) == 6 and f[5] == real]
    base = min(int(m[0].split("-")[0], 16) - int(m[2], 16) for m in mine
               if int(m[2], 16) == 0) - first_vaddr
    start = (base + vaddr) & ~(page - 1)
    end = (base + vaddr + size) & ~(page - 1)
    if end <= start:
        print(f"{tool}: GNU_RELRO covers no whole page")
        return 0
    bad = []
    for m, f in zip(maps, fields):
        low, high = (int(x, 16) for x in f[0].split("-"))
        if low < end and high > start and "w" in f[1]:
            bad.append(m)
    if bad:
        print(f"{tool}: writable inside GNU_RELRO [{start:#x}, {end:#x}):\n" + "\n".join(bad))
        return 1
    print(f"{tool}: GNU_RELRO [{start:#x}, {end:#x}) is read-only while it runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
