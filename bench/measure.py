# SPDX-License-Identifier: BSD-2-Clause
"""What the benchmark and the test suite's cost check both measure, and the limits.

Instruction counts come from callgrind: for the same binary, arguments and environment
they repeat from run to run whatever else the machine is doing, so they can be held to a
limit where wall-clock times cannot.
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "account")
SCALE = 90000
# A report is ten lines: this many of them fill the output block many times over.
REPORTS = 1000
LIMITS = {"settings": 1.05, "configfiles": 1.10, "per_arg": 200, "writes": 200,
          "static_vs_true": 0.05, "static_vs_nothing": 2.0,
          "static_per_arg": 250, "relocatable_version": 500, "relocatable_answer": 1500,
          "relocatable_per_root_byte": 16}
TRUE = "/bin/true"


def build_bare(out):
    """Builds the floor for --configfiles: the two lookups and one printf, nothing else."""
    subprocess.run([os.environ.get("CC", "cc"), "-O2", "-o", out,
                    os.path.join(ROOT, "bench", "bare_lookups.c")], check=True)
    return out


MUSL_LIBDIR = "/usr/lib/x86_64-linux-musl"


def static_pie_specs(folder):
    """The project's settings file that makes musl-gcc link a real static-pie, filled in
    as the build fills it."""
    with open(os.path.join(ROOT, "cmake", "musl-static-pie.specs.in")) as f:
        text = f.read().replace("@TOLVANE_MUSL_LIBDIR@", MUSL_LIBDIR)
    path = os.path.join(folder, "musl-static-pie.specs")
    with open(path, "w") as f:
        f.write(text)
    return path


def build_static(out, source):
    """Builds SOURCE as a static-pie musl program, as the static tool is linked: its floor."""
    # gcc reads the settings files in order, and the project's must come after musl's,
    # which the musl-gcc script would put last.
    settings_file = static_pie_specs(os.path.dirname(out))
    subprocess.run(["gcc", "-O2", "-fPIE", f"-specs={MUSL_LIBDIR}/musl-gcc.specs",
                    f"-specs={settings_file}", "-o", out, source], check=True)
    return out


def build_nothing(out):
    """The real floor of a process: a static-pie program whose main returns at once."""
    source = out + ".c"
    with open(source, "w") as f:
        f.write("int main(void) { return 0; }\n")
    return build_static(out, source)


def files_wrapper():
    """Runs a command with the account fixture as the passwd and group files of a private
    /etc in a private mount namespace, where any C library's own files backend reads it:
    nss_wrapper serves dynamically linked glibc programs only. tests/account_files.sh
    does it, as root directly and as anyone else in a user namespace."""
    return ["sh", os.path.join(ROOT, "tests", "account_files.sh"), FIXTURE]


def nss_env():
    for d in ("/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib", "/usr/local/lib"):
        lib = os.path.join(d, "libnss_wrapper.so")
        if os.path.exists(lib):
            return {"LD_PRELOAD": lib, "NSS_WRAPPER_PASSWD": FIXTURE + "/passwd",
                    "NSS_WRAPPER_GROUP": FIXTURE + "/group"}
    sys.exit("libnss_wrapper.so not found: install libnss-wrapper")


def environment(extra):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    env.update(extra)
    return env


def instructions(argv, extra_env, wrapper=()):
    out = subprocess.run([*wrapper, "valgrind", "--tool=callgrind",
                          "--callgrind-out-file=/dev/null", *argv],
                         env=environment(extra_env), stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True).stderr
    found = re.search(r"Collected : (\d+)", out)
    if found is None:
        sys.exit(f"{tool_version('valgrind')}: its callgrind summary holds no "
                 f"'Collected : N' line for {argv[0]}")
    return int(found.group(1))


def tool_version(cmd):
    """The first line a tool prints of its version, for a stop line that names it."""
    try:
        return subprocess.run([cmd, "--version"], capture_output=True,
                              text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        return cmd


def write_calls(argv, extra_env=None, wrapper=()):
    with tempfile.NamedTemporaryFile() as log:
        # strace -E puts the variables into the traced program alone, so that a preloaded
        # nss_wrapper does not trace strace itself.
        env_args = [f"-E{k}={v}" for k, v in (extra_env or {}).items()]
        subprocess.run([*wrapper, "strace", "-f", "-e", "trace=write", *env_args, "-o",
                        log.name, *argv],
                       stdout=subprocess.DEVNULL, env=environment({}), check=True)
        return sum(1 for line in open(log.name) if re.match(r"(\d+ +)?write\(", line))


def scale(tool, accounts=None, wrapper=()):
    """The cost of SCALE --version arguments in one run, above /bin/true's with them, and
    the write calls for those and for REPORTS --configfiles arguments (ACCOUNTS: the
    environment or WRAPPER that serves the account)."""
    many = ["--version"] * SCALE
    tool_ir = instructions([tool, *many], {})
    true_ir = instructions([TRUE, *many], {})
    return {"tool_ir": tool_ir, "true_ir": true_ir, "per_arg": (tool_ir - true_ir) / SCALE,
            "writes": write_calls([tool, *many]),
            "report_writes": write_calls([tool, *["--configfiles"] * REPORTS],
                                         nss_env() if accounts is None else accounts,
                                         wrapper)}


def checks(ir, scaled):
    """The limits the tool is held to: (what, limit, measured, format) for each.

    IR maps "true", "version", "ldflags", "bare" and "configfiles" to instruction counts;
    SCALED is what scale() measured.
    """
    ratio = lambda v: f"{v:.3f}"
    return [
        ("`--version` instructions / `/bin/true`", LIMITS["settings"],
         ir["version"] / ir["true"], ratio),
        ("`--ldflags` instructions / `/bin/true`", LIMITS["settings"],
         ir["ldflags"] / ir["true"], ratio),
        ("`--configfiles` instructions / bare lookups", LIMITS["configfiles"],
         ir["configfiles"] / ir["bare"], ratio),
        ("instructions per answered argument", LIMITS["per_arg"], scaled["per_arg"],
         lambda v: f"{v:.1f}"),
        (f"write calls for {SCALE:,} answers", LIMITS["writes"], scaled["writes"],
         lambda v: f"{v}"),
        (f"write calls for {REPORTS:,} reports", LIMITS["writes"], scaled["report_writes"],
         lambda v: f"{v}"),
    ]


def static_checks(ir, scaled):
    """The limits the static tool is held to. IR maps "true", "nothing" (the static
    do-nothing program), "version", "bare" (static bare lookups) and "configfiles"."""
    ratio = lambda v: f"{v:.3f}"
    return [
        ("static `--version` instructions / `/bin/true`", LIMITS["static_vs_true"],
         ir["version"] / ir["true"], ratio),
        ("static `--version` instructions / static do-nothing", LIMITS["static_vs_nothing"],
         ir["version"] / ir["nothing"], ratio),
        ("static `--configfiles` instructions / static bare lookups", LIMITS["configfiles"],
         ir["configfiles"] / ir["bare"], ratio),
        ("static: instructions per answered argument", LIMITS["static_per_arg"],
         scaled["per_arg"], lambda v: f"{v:.1f}"),
        (f"static: write calls for {SCALE:,} answers", LIMITS["writes"], scaled["writes"],
         lambda v: f"{v}"),
        (f"static: write calls for {REPORTS:,} reports", LIMITS["writes"],
         scaled["report_writes"], lambda v: f"{v}"),
    ]


def relocatable_checks(fixed, relocatable, root):
    """What finding and checking the install's root at run time may add: FIXED and
    RELOCATABLE map "version", "ldflags" and "configfiles" to the instruction counts of the
    same build without and with TOLVANE_RELOCATABLE, measured in the same run, the
    relocatable one installed at ROOT.

    An answer that carries paths checks and writes each byte of the root once more for
    each path (about 12 instructions a byte for --ldflags, 13 for --configfiles), so its
    limit is a fixed part and a part for each byte of the root as the kernel names it:
    the same tool costs more in a deeper folder, and a package build's folders are deep."""
    more = lambda v: f"{v:+,}"
    root_bytes = len(os.fsencode(os.path.realpath(root)))
    answer = LIMITS["relocatable_answer"] + LIMITS["relocatable_per_root_byte"] * root_bytes
    return [
        ("relocatable `--version`: instructions more than fixed", LIMITS["relocatable_version"],
         relocatable["version"] - fixed["version"], more),
        (f"relocatable `--ldflags`: instructions more than fixed, root of {root_bytes} bytes",
         answer, relocatable["ldflags"] - fixed["ldflags"], more),
        (f"relocatable `--configfiles`: instructions more than fixed, root of {root_bytes} "
         "bytes", answer, relocatable["configfiles"] - fixed["configfiles"], more),
    ]
