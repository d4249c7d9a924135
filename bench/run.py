#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Measures what one answer of tolvane-config costs against the floor of a process.

Builds the tool (Release) and a bare C program doing only the two account lookups, writes
an equivalent .pc file for pkgconf, then measures each command's instructions (callgrind:
repeatable on a busy machine), wall-clock median (hyperfine) and peak memory (GNU time),
each as a ratio to its floor measured in the same run. Prints a Markdown table and writes
it to bench/results.md (or the file named by --out).

Needs: valgrind, hyperfine, strace, time, pkgconf, libnss-wrapper, cmake, ninja, cc.
"""

import argparse
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from measure import (LIMITS, ROOT, SCALE, TRUE, build_bare, checks, environment,
                     instructions, nss_env, scale)

BUILD = os.path.join(ROOT, "build", "bench")


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def build():
    run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DBUILD_TESTING=OFF"], stdout=subprocess.DEVNULL)
    run(["cmake", "--build", BUILD], stdout=subprocess.DEVNULL)
    bare = build_bare(os.path.join(BUILD, "bare_lookups"))
    tool = os.path.join(BUILD, "src", "tolvane-config")
    libdir = subprocess.run([tool, "--ldflags"], check=True, capture_output=True,
                            text=True).stdout.split()[0][2:]
    pcdir = os.path.join(BUILD, "pkgconfig")
    os.makedirs(pcdir, exist_ok=True)
    with open(os.path.join(pcdir, "tolvane.pc"), "w") as pc:
        pc.write(f"libdir={libdir}\n\nName: tolvane\nDescription: Tolvane authentication "
                 f"library\nVersion: 0.73.2\nLibs: -L${{libdir}} -Wl,-rpath -Wl,${{libdir}}\n")
    return tool, bare, pcdir


def median_us(argv, extra_env, runs):
    with tempfile.NamedTemporaryFile(suffix=".json") as js:
        # hyperfine -N runs the command without a shell, so the floor is a bare exec.
        run(["hyperfine", "-N", "--style", "none", "--warmup", "50", "--runs", str(runs),
             "--export-json", js.name, " ".join(argv)], env=environment(extra_env),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return json.load(open(js.name))["results"][0]["median"] * 1e6


def peak_kib(argv, extra_env):
    # Peak RSS moves by tens of KiB from run to run with address-space layout, so the
    # median of many runs is taken.
    values = []
    for _ in range(51):
        err = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], env=environment(extra_env),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             check=True).stderr
        values.append(int(err.strip().splitlines()[-1]))
    return statistics.median(values)


def machine_line():
    cpu = platform.processor() or platform.machine()
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    return f"{platform.system()} {platform.release()} {platform.machine()}, {cpu}, " \
           f"{os.cpu_count()} cores"


def version_of(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        return "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "bench", "results.md"))
    parser.add_argument("--runs", type=int, default=1000, help="hyperfine runs per command")
    args = parser.parse_args()
    for need in ("valgrind", "hyperfine", "strace", "pkgconf", "cmake", "ninja"):
        if shutil.which(need) is None:
            sys.exit(f"{need} not found; the README's Benchmark section says what to install")

    tool, bare, pcdir = build()
    nss = nss_env()
    pc = {"PKG_CONFIG_PATH": pcdir, "PKG_CONFIG_LIBDIR": pcdir}
    true = TRUE

    # name, argv, environment, floor
    rows = [
        ("/bin/true", [true], {}, None),
        ("tolvane-config --version", [tool, "--version"], {}, "/bin/true"),
        ("tolvane-config --ldflags", [tool, "--ldflags"], {}, "/bin/true"),
        ("tolvane-config --version=0.70", [tool, "--version=0.70"], {}, "/bin/true"),
        ("bare lookups + printf", [bare], nss, None),
        ("tolvane-config --configfiles", [tool, "--configfiles"], nss,
         "bare lookups + printf"),
        ("pkgconf --modversion", ["pkgconf", "--modversion", "tolvane"], pc, "/bin/true"),
        ("pkgconf --atleast-version=0.70", ["pkgconf", "--atleast-version=0.70", "tolvane"],
         pc, "/bin/true"),
        ("pkgconf --libs", ["pkgconf", "--libs", "tolvane"], pc, "/bin/true"),
    ]
    results = {}
    for name, argv, env, floor in rows:
        results[name] = {"ir": instructions(argv, env), "us": median_us(argv, env, args.runs),
                         "kib": peak_kib(argv, env), "floor": floor}

    scaled = scale(tool)
    needed = subprocess.run(["readelf", "-d", tool], capture_output=True, text=True).stdout
    libs = re.findall(r"\(NEEDED\).*\[(.*)\]", needed)

    lines = [
        f"Measured {datetime.date.today().isoformat()} on {machine_line()}; "
        f"{version_of(['valgrind', '--version'])}, {version_of(['hyperfine', '--version'])}, "
        f"pkgconf {version_of(['pkgconf', '--version'])}. Median of {args.runs} runs; "
        f"--configfiles and its floor under nss_wrapper with a two-line account fixture.",
        "",
        "| command | instructions | × floor | median µs | × floor | peak KiB | over floor, KiB |",
        "|---|---:|---:|---:|---:|---:|---:|",
    ]
    for name, r in results.items():
        f = results[r["floor"]] if r["floor"] else None
        ratio = lambda key: f"{r[key] / f[key]:.3f}" if f else "floor"
        delta = f"{r['kib'] - f['kib']:+.0f}" if f else "floor"
        lines.append(f"| `{name}` | {r['ir']:,} | {ratio('ir')} | {r['us']:.0f} | "
                     f"{ratio('us')} | {r['kib']:.0f} | {delta} |")
    lines += [
        "",
        f"{SCALE:,} `--version` arguments in one run: {scaled['tool_ir']:,} instructions "
        f"against {scaled['true_ir']:,} for `/bin/true` with the same arguments, "
        f"**{scaled['per_arg']:.1f} instructions per answered argument**, in "
        f"**{scaled['writes']} write calls**.",
        f"Shared libraries needed: {', '.join(libs)}.",
        "",
        "| target | limit | measured | |",
        "|---|---:|---:|---|",
    ]
    def target(what, limit, value, fmt):
        lines.append(f"| {what} | {fmt(limit)} | {fmt(value)} | "
                     f"{'met' if value <= limit else '**missed**'} |")
    ir = {key: results[name]["ir"] for key, name in (
        ("true", "/bin/true"), ("version", "tolvane-config --version"),
        ("ldflags", "tolvane-config --ldflags"), ("bare", "bare lookups + printf"),
        ("configfiles", "tolvane-config --configfiles"))}
    for what, limit, value, fmt in checks(ir, scaled):
        target(what, limit, value, fmt)
    worst = max(results[n]["kib"] - results[results[n]["floor"]]["kib"]
                for n in results if n.startswith("tolvane-config"))
    target("peak memory over the floor, KiB (worst row)", LIMITS["memory_kib"], worst,
           lambda v: f"{v:.0f}")
    target("shared libraries besides libc", 0,
           len([l for l in libs if not l.startswith("libc.so")]), lambda v: f"{v}")

    text = "\n".join(lines) + "\n"
    print(text, end="")
    with open(args.out, "w") as out:
        out.write("# Benchmark sample\n\nMade by `python3 bench/run.py`.\n\n" + text)


if __name__ == "__main__":
    main()
