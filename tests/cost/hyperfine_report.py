#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The benchmark reads the median from both of hyperfine's --export-json schemas, and a
report it cannot read ends the run with one line, not a traceback. The two files in
hyperfine/ are real reports of `hyperfine -N --runs 3 true`, by hyperfine 1.15.0 (Debian 12
and 13) and 2.0.0 (sid)."""

import io
import json
import os
import sys
from contextlib import redirect_stderr

# Nothing written into the sources, which may be read-only.
sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
import run  # noqa: E402


def sample(name):
    with open(os.path.join(HERE, "hyperfine", name)) as f:
        return json.load(f)


def wall(median, unit):
    return {"results": [{"summary": {"time_wall_clock": {"unit": unit, "median": median}}}]}


# (what, report, median in seconds, or None where the run must stop)
CASES = [
    ("hyperfine 1.15.0", sample("1.15.0.json"), 0.000756647),
    ("hyperfine 2.0.0, schema version 2", sample("2.0.0.json"), 0.0008757700000000001),
    ("schema 2 in milliseconds", wall(1.5, "millisecond"), 0.0015),
    ("schema 2 without a unit: seconds", {"results": [{"summary": {
        "time_wall_clock": {"median": 0.25}}}]}, 0.25),
    ("schema 2 in a unit that is not of time", wall(3.0, "byte"), None),
    ("no results", {"results": []}, None),
    ("a summary without wall-clock time", {"results": [{"summary": {
        "memory_peak_resident": {"median": 1.0}}}]}, None),
    ("a median that is not a number", {"results": [{"median": "fast"}]}, None),
    ("not an object", [], None),
]

failed = 0
for what, report, expected in CASES:
    err = io.StringIO()
    try:
        with redirect_stderr(err):
            got = run.hyperfine_median(report)
    except SystemExit as stop:
        message = str(stop.code)
        if expected is not None:
            print(f"{what}: stopped with {message!r}, expected {expected}")
            failed += 1
        elif "\n" in message or "hyperfine" not in message or "median" not in message:
            print(f"{what}: the stop line {message!r} does not name hyperfine and the median")
            failed += 1
        continue
    if expected is None or abs(got - expected) > 1e-15:
        print(f"{what}: read {got!r}, expected {'a stop' if expected is None else expected}")
        failed += 1
print(f"{len(CASES) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
