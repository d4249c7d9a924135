#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Measures what one answer of tolvane-config costs against the floor of a process.

Builds the tool (Release) and a bare C program doing only the two account lookups, writes
an equivalent .pc file for pkgconf, then measures each command's instructions (callgrind:
repeatable on a busy machine), wall-clock median (hyperfine) and peak memory (GNU time),
each as a ratio to its floor measured in the same run, and does the same for the relocatable
build against the fixed one and for the static musl build against a static-pie program that
does nothing. Prints Markdown tables and writes them to build/bench/results.md, or to the
file named by --out: `--out bench/results.md` replaces the committed sample. --quick
measures each command once where it would measure it many times, and leaves out the
wall-clock or memory columns where hyperfine or GNU time is not installed: a check that
the benchmark still runs, in seconds, not a measurement.

Needs: valgrind, hyperfine, strace, time, pkgconf, libnss-wrapper, musl-tools, cmake, ninja,
cc, and root or unprivileged user namespaces for the static tool's account (bound over
/etc/passwd in a mount namespace).
"""

import argparse
import atexit
import datetime
import json
import os
import platform
import re
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile

# The benchmark writes into its build folder alone, not beside its sources.
sys.dont_write_bytecode = True

from measure import (LIMITS, ROOT, SCALE, TRUE, build_bare, build_nothing, build_static,
                     checks, environment, files_wrapper, instructions, nss_env,
                     relocatable_checks, scale, static_checks, tool_version)

BUILD = RELOCATABLE_BUILD = STATIC_BUILD = ""
MUSL_SPECS = "/usr/lib/x86_64-linux-musl/musl-gcc.specs"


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


def build_relocatable(tree):
    """The same build with TOLVANE_RELOCATABLE, which finds its root at run time, installed
    into TREE: it answers only for a tree that holds its tolvane.pc."""
    run(["cmake", "-S", ROOT, "-B", RELOCATABLE_BUILD, "-G", "Ninja",
         "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DTOLVANE_RELOCATABLE=ON"],
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", RELOCATABLE_BUILD], stdout=subprocess.DEVNULL)
    run(["cmake", "--install", RELOCATABLE_BUILD, "--prefix", tree], stdout=subprocess.DEVNULL)
    return os.path.join(tree, "bin", "tolvane-config")


def build_static_tool():
    """The static musl tool, the static do-nothing program that is its floor, and the bare
    lookups built the same way."""
    run(["cmake", "-S", ROOT, "-B", STATIC_BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DBUILD_TESTING=OFF", "-DTOLVANE_STATIC=ON", f"-DCMAKE_CXX_FLAGS=-specs={MUSL_SPECS}"],
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", STATIC_BUILD], stdout=subprocess.DEVNULL)
    nothing = build_nothing(os.path.join(STATIC_BUILD, "nothing"))
    bare = build_static(os.path.join(STATIC_BUILD, "bare_lookups"),
                        os.path.join(ROOT, "bench", "bare_lookups.c"))
    return os.path.join(STATIC_BUILD, "src", "tolvane-config"), nothing, bare


def temporary_parent():
    """Where the relocatable tree goes: TMPDIR, unless its path holds a byte other than
    ASCII letters, digits and / . _ (the relocatable tool rightly refuses to report a tree
    whose path holds a blank, say), or is not absolute; then /tmp, as the test suite's own
    root does."""
    base = os.environ.get("TMPDIR", "").rstrip("/")
    if base and re.fullmatch(r"/[A-Za-z0-9/._]*", base) and os.path.isdir(base):
        return base
    return "/tmp"


def median_us(argv, extra_env, runs, wrapper=()):
    if runs == 0:
        return None
    with tempfile.NamedTemporaryFile(suffix=".json") as js:
        # hyperfine -N runs the command without a shell, so the floor is a bare exec.
        # hyperfine takes the command as one string and splits it as a shell would, so
        # each word is quoted: the clone's path may hold a blank.
        run([*wrapper, "hyperfine", "-N", "--style", "none", "--warmup", "50", "--runs", str(runs),
             "--export-json", js.name, shlex.join(argv)], env=environment(extra_env),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return hyperfine_median(json.load(open(js.name))) * 1e6


def hyperfine_median(report):
    """The median wall-clock time in seconds from hyperfine's --export-json report, in
    either schema: 1.x puts it at results[0].median in seconds, 2.x (schema version 2) at
    results[0].summary.time_wall_clock.median in the unit named beside it. Anything else
    ends the run with one line naming hyperfine's version and what was missing, since a
    traceback would not say which tool changed."""
    try:
        result = report["results"][0]
        if "median" in result:
            return float(result["median"])
        wall = result["summary"]["time_wall_clock"]
        return float(wall["median"]) * SECONDS_PER[wall.get("unit", "second")]
    except (KeyError, IndexError, TypeError, ValueError):
        sys.exit(f"{tool_version('hyperfine')}: its --export-json report holds neither "
                 "results[0].median nor results[0].summary.time_wall_clock.median in a "
                 "unit of time")


SECONDS_PER = {"second": 1.0, "millisecond": 1e-3, "microsecond": 1e-6, "nanosecond": 1e-9}


def peak_kib(argv, extra_env, tries, wrapper=()):
    # Peak RSS moves by tens of KiB from run to run with the address-space layout, which
    # is random: measured with it fixed (setarch -R), the same command gives the same
    # figure each time, and the difference between two rows is what the programs use.
    if tries == 0:
        return None
    values = []
    for _ in range(tries):
        err = subprocess.run([*wrapper, "setarch", platform.machine(), "-R",
                              "/usr/bin/time", "-f", "%M", *argv],
                             env=environment(extra_env),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             check=True).stderr
        lines = err.strip().splitlines()
        if not lines or not lines[-1].isdigit():
            sys.exit(f"{tool_version('/usr/bin/time')}: no peak memory figure "
                     f"in its output for {argv[0]}")
        values.append(int(lines[-1]))
    return statistics.median(values)


def shown(value, form):
    """A measured figure, or a dash for one that this run did not measure."""
    return "–" if value is None else format(value, form)


def quotient(value, floor):
    return None if value is None or floor is None else value / floor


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



def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"),
                        help="the folder below which the builds are made (default: build)")
    parser.add_argument("--out", help="where to write the tables as well (default: "
                        "<build-dir>/bench/results.md; bench/results.md is the committed "
                        "sample)")
    parser.add_argument("--runs", type=int, default=1000, help="hyperfine runs per command")
    parser.add_argument("--quick", action="store_true",
                        help="a run in seconds that checks the benchmark works: few runs, "
                             "and no timings or memory where hyperfine or GNU time is missing")
    args = parser.parse_args()
    global BUILD, RELOCATABLE_BUILD, STATIC_BUILD
    build_dir = os.path.abspath(args.build_dir)
    BUILD = os.path.join(build_dir, "bench")
    RELOCATABLE_BUILD = os.path.join(build_dir, "bench-relocatable")
    STATIC_BUILD = os.path.join(build_dir, "bench-static")
    out_file = args.out or os.path.join(BUILD, "results.md")
    needs = ["valgrind", "strace", "pkgconf", "cmake", "ninja", "musl-gcc", "unshare",
             "setarch", "readelf"]
    runs, tries = args.runs, 11
    if args.quick:
        runs = 5 if shutil.which("hyperfine") else 0
        tries = 1 if os.path.exists("/usr/bin/time") else 0
    else:
        needs += ["hyperfine", "/usr/bin/time"]
    for need in needs:
        if shutil.which(need) is None:
            sys.exit(f"{need} not found; the README's Benchmark section says what to install")

    tool, bare, pcdir = build()
    # Below TMPDIR, not the build folder: the clone's path may hold a blank, which the
    # relocatable tool would refuse to report.
    # Removed at the end, also after a hang-up or TERM, which end the run through sys.exit.
    made = []
    atexit.register(lambda: [shutil.rmtree(folder, True) for folder in made])
    for number in (signal.SIGHUP, signal.SIGTERM):
        signal.signal(number, lambda received, frame: sys.exit(128 + received))
    made.append(tempfile.mkdtemp(prefix="tolvane_bench_", dir=temporary_parent()))
    tree = made[0]
    relocatable = build_relocatable(tree)
    static, nothing, static_bare = build_static_tool()
    files = files_wrapper()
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
        ("relocatable --version", [relocatable, "--version"], {}, "tolvane-config --version"),
        ("relocatable --ldflags", [relocatable, "--ldflags"], {}, "tolvane-config --ldflags"),
        ("relocatable --configfiles", [relocatable, "--configfiles"], nss,
         "tolvane-config --configfiles"),
        ("pkgconf --modversion", ["pkgconf", "--modversion", "tolvane"], pc, "/bin/true"),
        ("pkgconf --atleast-version=0.70", ["pkgconf", "--atleast-version=0.70", "tolvane"],
         pc, "/bin/true"),
        ("pkgconf --libs", ["pkgconf", "--libs", "tolvane"], pc, "/bin/true"),
    ]
    results = {}
    for name, argv, env, floor in rows:
        results[name] = {"ir": instructions(argv, env), "us": median_us(argv, env, runs),
                         "kib": peak_kib(argv, env, tries), "floor": floor}

    # The static tool against /bin/true and against a static program that does nothing.
    # Its account comes from the fixture bound over the real files (a static program has
    # no nss_wrapper), for its floor, a static build of the bare lookups, alike.
    static_rows = [
        ("static do-nothing", [nothing], ()),
        ("static tolvane-config --version", [static, "--version"], ()),
        ("static tolvane-config --ldflags", [static, "--ldflags"], ()),
        ("static bare lookups + printf", [static_bare], files),
        ("static tolvane-config --configfiles", [static, "--configfiles"], files),
    ]
    static_results = {}
    for name, argv, wrapper in static_rows:
        static_results[name] = {"ir": instructions(argv, {}, wrapper),
                                "us": median_us(argv, {}, runs, wrapper),
                                "kib": peak_kib(argv, {}, tries, wrapper)}
    static_scaled = scale(static, {}, files)
    nothing_scaled = instructions([nothing, *["--version"] * SCALE], {})

    scaled = scale(tool)
    needed = subprocess.run(["readelf", "-d", tool], capture_output=True, text=True).stdout
    libs = re.findall(r"\(NEEDED\).*\[(.*)\]", needed)

    lines = [
        f"Measured {datetime.date.today().isoformat()} on {machine_line()}; "
        f"{tool_version('valgrind')}, {tool_version('hyperfine')}, "
        f"pkgconf {tool_version('pkgconf')}. Median of {runs} runs; "
        f"--configfiles and its floor under nss_wrapper with a two-line account fixture.",
        "",
        "| command | instructions | × floor | median µs | × floor | peak KiB | over floor, KiB |",
        "|---|---:|---:|---:|---:|---:|---:|",
    ]
    for name, r in results.items():
        f = results[r["floor"]] if r["floor"] else None
        ratio = lambda key: shown(quotient(r[key], f[key]), ".3f") if f else "floor"
        delta = (shown(None if r["kib"] is None else r["kib"] - f["kib"], "+.0f")
                 if f else "floor")
        lines.append(f"| `{name}` | {r['ir']:,} | {ratio('ir')} | {shown(r['us'], '.0f')} | "
                     f"{ratio('us')} | {shown(r['kib'], '.0f')} | {delta} |")
    lines += [
        "",
        "The relocatable rows are ratios to the fixed tool's row for the same answer, not to "
        "the floor: what finding the tree at run time adds.",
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
    # Every target printed is one that CI holds too; a missed one fails the run.
    missed = []

    def target(what, limit, value, fmt):
        met = value <= limit
        if not met:
            missed.append(what)
        lines.append(f"| {what} | {fmt(limit)} | {fmt(value)} | "
                     f"{'met' if met else '**missed**'} |")
    ir = {key: results[name]["ir"] for key, name in (
        ("true", "/bin/true"), ("version", "tolvane-config --version"),
        ("ldflags", "tolvane-config --ldflags"), ("bare", "bare lookups + printf"),
        ("configfiles", "tolvane-config --configfiles"))}
    for what, limit, value, fmt in checks(ir, scaled):
        target(what, limit, value, fmt)
    fixed = {k: ir[k] for k in ("version", "ldflags", "configfiles")}
    moved = {k: results[f"relocatable --{k}"]["ir"] for k in ("version", "ldflags",
                                                             "configfiles")}
    for what, limit, value, fmt in relocatable_checks(fixed, moved, tree):
        target(what, limit, value, fmt)
    target("shared libraries besides libc", 0,
           len([l for l in libs if not l.startswith("libc.so")]), lambda v: f"{v}")
    # Peak memory is reported, not held to a limit: it moves with the machine and its
    # kernel by more than the tool could change it.
    if tries:
        worst = max(results[n]["kib"] - results[results[n]["floor"]]["kib"]
                    for n in results if n.startswith("tolvane-config"))
        lines += ["", f"Peak memory over the floor, worst row: {worst:+.0f} KiB (no target: "
                  "it moves with the machine's kernel and address-space layout)."]

    true_r = results["/bin/true"]
    lines += [
        "",
        "The static musl tool (`-DTOLVANE_STATIC=ON`), each as a ratio to `/bin/true` above "
        "and to a static program that does nothing (the static `--configfiles` rows: to a "
        "static build of the bare lookups, both on the files backend):",
        "",
        "| command | instructions | × `/bin/true` | × floor | median µs | × `/bin/true` | "
        "× floor | peak KiB |",
        "|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for name, r in static_results.items():
        floor = static_results["static bare lookups + printf" if "configfiles" in name
                               else "static do-nothing"]
        if floor is r:
            rel = lambda key: "floor"
        else:
            rel = lambda key: shown(quotient(r[key], floor[key]), ".3f")
        lines.append(f"| `{name}` | {r['ir']:,} | {r['ir'] / true_r['ir']:.3f} | {rel('ir')} | "
                     f"{shown(r['us'], '.0f')} | "
                     f"{shown(quotient(r['us'], true_r['us']), '.3f')} | {rel('us')} | "
                     f"{shown(r['kib'], '.0f')} |")
    lines += [
        "",
        f"{SCALE:,} `--version` arguments to the static tool: {static_scaled['tool_ir']:,} "
        f"instructions, {static_scaled['tool_ir'] / static_scaled['true_ir']:,.1f} × "
        f"`/bin/true` and {static_scaled['tool_ir'] / nothing_scaled:,.1f} × the static "
        f"do-nothing program with the same arguments, "
        f"**{static_scaled['per_arg']:.1f} per answered argument**, in "
        f"**{static_scaled['writes']} write calls**.",
        "",
        "| target | limit | measured | |",
        "|---|---:|---:|---|",
    ]
    sir = {"true": true_r["ir"], "nothing": static_results["static do-nothing"]["ir"],
           "version": static_results["static tolvane-config --version"]["ir"],
           "bare": static_results["static bare lookups + printf"]["ir"],
           "configfiles": static_results["static tolvane-config --configfiles"]["ir"]}
    for what, limit, value, fmt in static_checks(sir, static_scaled):
        target(what, limit, value, fmt)

    text = "\n".join(lines) + "\n"
    print(text, end="")
    with open(out_file, "w") as out:
        out.write("# Benchmark sample\n\nMade by `python3 bench/run.py`.\n\n" + text)
    if missed:
        sys.exit("missed: " + "; ".join(missed))


if __name__ == "__main__":
    main()
