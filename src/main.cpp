// SPDX-License-Identifier: BSD-2-Clause
#include "driver.h"

int main(int argc, char **argv) { return tolvane::run(argc, argv); }
