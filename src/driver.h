// SPDX-License-Identifier: BSD-2-Clause
#pragma once

namespace tolvane {

// Answers each argument in turn and returns the exit status: 0 after the last argument,
// 1 as soon as an answer cannot be given or written.
int run(int argc, char **argv);

} // namespace tolvane
