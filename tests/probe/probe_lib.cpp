// SPDX-License-Identifier: BSD-2-Clause
// A stand-in for the installed library: the link test only needs something to find.
extern "C" int tvprobe_answer() { return 42; }
