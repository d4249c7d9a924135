// SPDX-License-Identifier: BSD-2-Clause
#pragma once

namespace tolvane {

// Looks up the mail account and writes the ten-line configuration report. Returns false
// when the run must end with status 1: a lookup failed or standard output did; the reason
// is already on standard error.
bool print_configfiles();

} // namespace tolvane
