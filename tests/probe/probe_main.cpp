// SPDX-License-Identifier: BSD-2-Clause
#include <stdio.h>

extern "C" int tvprobe_answer();

// A negative printf result, meaning failed output, makes the exit status 1.
int main() { return printf("tvprobe %d\n", tvprobe_answer()) < 0; }
