// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

namespace tolvane {

// Fills the settings of settings.h from an architecture's values file at PATH, which the
// build of that architecture installed, and holds each value to the rule configure held
// it to there. TRIPLET is the architecture the file must say it is for; PROGRAM names the
// tool in the failure line. Returns false after one line on standard error.
bool load_settings(const char *path, const char *triplet, const char *program);

} // namespace tolvane
