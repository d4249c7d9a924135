#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Fails when the tool costs more than the floor of a process allows.

Usage: check_cost.py TOOL WORK_DIR [--static | --relocatable RELOCATABLE_TOOL]. Counts instructions with callgrind against
/bin/true and against a bare program doing only the account lookups, and write calls with
strace, using the benchmark's own measuring code and limits. Counts of work done, not
times: they repeat from run to run on a busy machine.

With --static, TOOL is the static musl build: it is held to its own limits against a
static program that does nothing and a static build of the bare lookups, with the account
fixture bound over the real files (nss_wrapper serves no static program).

With --relocatable, RELOCATABLE_TOOL is the same build with TOLVANE_RELOCATABLE: each
answer may cost only so much more than TOOL's, measured in the same run.
"""

import os
import shutil
import sys

# Nothing written into the sources, which may be read-only.
sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench"))
from measure import (ROOT, TRUE, build_bare, build_nothing, build_static, checks,  # noqa: E402
                     files_wrapper, instructions, nss_env, relocatable_checks, scale,
                     static_checks)


def measure_dynamic(tool, work):
    bare = build_bare(os.path.join(work, "bare_lookups"))
    nss = nss_env()
    ir = {"true": instructions([TRUE], {}), "version": instructions([tool, "--version"], {}),
          "ldflags": instructions([tool, "--ldflags"], {}), "bare": instructions([bare], nss),
          "configfiles": instructions([tool, "--configfiles"], nss)}
    return ir, checks(ir, scale(tool))


def measure_static(tool, work):
    if shutil.which("musl-gcc") is None:
        sys.exit("musl-gcc is not installed; install Debian's musl-tools")
    nothing = build_nothing(os.path.join(work, "nothing"))
    bare = build_static(os.path.join(work, "bare_lookups_static"),
                        os.path.join(ROOT, "bench", "bare_lookups.c"))
    files = files_wrapper()
    ir = {"true": instructions([TRUE], {}), "nothing": instructions([nothing], {}),
          "version": instructions([tool, "--version"], {}),
          "bare": instructions([bare], {}, files),
          "configfiles": instructions([tool, "--configfiles"], {}, files)}
    return ir, static_checks(ir, scale(tool, {}, files))


def measure_relocatable(tool, relocatable):
    nss = nss_env()
    counts = {}
    for name, binary in (("fixed", tool), ("relocatable", relocatable)):
        counts[name] = {"version": instructions([binary, "--version"], {}),
                        "ldflags": instructions([binary, "--ldflags"], {}),
                        "configfiles": instructions([binary, "--configfiles"], nss)}
    ir = {f"{name} {what}": v for name, c in counts.items() for what, v in c.items()}
    # The tool lies in its tree's bin folder.
    root = os.path.dirname(os.path.dirname(os.path.realpath(relocatable)))
    return ir, relocatable_checks(counts["fixed"], counts["relocatable"], root)


def main():
    tool, work = sys.argv[1:3]
    static = "--static" in sys.argv[3:]
    for need in ("valgrind", "strace"):
        if shutil.which(need) is None:
            sys.exit(f"{need} is not installed; install Debian's {need}")
    if "--relocatable" in sys.argv[3:]:
        relocatable = sys.argv[sys.argv.index("--relocatable") + 1]
        report(*measure_relocatable(tool, relocatable))
    os.makedirs(work, exist_ok=True)
    report(*(measure_static if static else measure_dynamic)(tool, work))


def report(ir, limits):
    missed = 0
    for what, limit, value, fmt in limits:
        met = value <= limit
        missed += not met
        print(f"{'ok    ' if met else 'MISSED'} {what}: {fmt(value)} (limit {fmt(limit)})")
    print("instructions: " + ", ".join(f"{k} {v:,}" for k, v in ir.items()))
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
