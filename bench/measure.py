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
LIMITS = {"settings": 1.05, "configfiles": 1.10, "per_arg": 200, "writes": 200,
          "memory_kib": 100}
TRUE = "/bin/true"


def build_bare(out):
    """Builds the floor for --configfiles: the two lookups and one printf, nothing else."""
    subprocess.run([os.environ.get("CC", "cc"), "-O2", "-o", out,
                    os.path.join(ROOT, "bench", "bare_lookups.c")], check=True)
    return out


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


def instructions(argv, extra_env):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          *argv], env=environment(extra_env), stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(re.search(r"Collected : (\d+)", out).group(1))


def write_calls(argv):
    with tempfile.NamedTemporaryFile() as log:
        subprocess.run(["strace", "-f", "-e", "trace=write", "-o", log.name, *argv],
                       stdout=subprocess.DEVNULL, env=environment({}), check=True)
        return sum(1 for line in open(log.name) if re.match(r"(\d+ +)?write\(", line))


def scale(tool):
    """The cost of SCALE --version arguments in one run, above /bin/true's with them."""
    many = ["--version"] * SCALE
    tool_ir = instructions([tool, *many], {})
    true_ir = instructions([TRUE, *many], {})
    return {"tool_ir": tool_ir, "true_ir": true_ir, "per_arg": (tool_ir - true_ir) / SCALE,
            "writes": write_calls([tool, *many])}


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
    ]
