#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Fails when the tool costs more than the floor of a process allows.

Usage: check_cost.py TOOL WORK_DIR. Counts instructions with callgrind against /bin/true
and against a bare program doing only the account lookups, and write calls with strace,
using the benchmark's own measuring code and limits. Counts of work done, not times: they
repeat from run to run on a busy machine.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench"))
from measure import TRUE, build_bare, checks, instructions, nss_env, scale  # noqa: E402


def main():
    tool, work = sys.argv[1:3]
    for need in ("valgrind", "strace"):
        if shutil.which(need) is None:
            sys.exit(f"{need} is not installed; install Debian's {need}")
    os.makedirs(work, exist_ok=True)
    bare = build_bare(os.path.join(work, "bare_lookups"))
    nss = nss_env()
    ir = {"true": instructions([TRUE], {}), "version": instructions([tool, "--version"], {}),
          "ldflags": instructions([tool, "--ldflags"], {}), "bare": instructions([bare], nss),
          "configfiles": instructions([tool, "--configfiles"], nss)}
    missed = 0
    for what, limit, value, fmt in checks(ir, scale(tool)):
        met = value <= limit
        missed += not met
        print(f"{'ok    ' if met else 'MISSED'} {what}: {fmt(value)} (limit {fmt(limit)})")
    print("instructions: " + ", ".join(f"{k} {v:,}" for k, v in ir.items()))
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
