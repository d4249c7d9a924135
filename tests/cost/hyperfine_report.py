#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The benchmark reads the median from both of hyperfine's --export-json schemas, and a
report it cannot read ends the run with one line, not a traceback."""

import io
import os
import sys
from contextlib import redirect_stderr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench"))
import run  # noqa: E402

# (what, report, median in seconds or None where the run must stop)
CASES = [
    ("hyperfine 1.x", {"results": [{"command": "x", "mean": 0.002, "median": 0.0015}]},
     0.0015),
    ("hyperfine 2.x, schema version 2",
     {"schema_version": 2, "results": [{"command": "x", "measurements": [],
                                         "summary": {"time_wall_clock": {"median": 0.0007,
                                                                         "mean": 0.0009},
                                                     "memory_peak_resident": {"median": 1}}}]},
     0.0007),
    ("no results", {"results": []}, None),
    ("a summary without wall-clock time", {"results": [{"summary": {}}]}, None),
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
        elif "\n" in message or "median" not in message:
            print(f"{what}: the stop line {message!r} is not one line naming the median")
            failed += 1
        continue
    if got != expected:
        print(f"{what}: read {got!r}, expected {'a stop' if expected is None else expected}")
        failed += 1
print(f"{len(CASES) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
