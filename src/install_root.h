// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

#include "layout.h"
#include "output.h"

namespace tolvane {

// The paths an answer carries. Each is checked at most once per run, and only when an
// answer that carries it is asked for.
enum class paths { ldflags, report };

// Makes sure that every path the answer carries may be reported: in a relocatable build
// the root is found from the tool's own file and held to configure's rule for the
// values; otherwise the values themselves are, since a package manager may have rewritten
// them in place. Returns false after one line on standard error; the run must then end
// with status 1 and write none of the answer.
bool paths_ready(paths which);

namespace detail {
extern char root[4096];
extern size_t root_length;
} // namespace detail

// Writes a path setting: after the root found at run time when it is a remainder below
// the prefix (IN_ROOT, a constant of layout.h), as it stands otherwise.
inline bool out_path(const char *value, bool in_root)
{
    if (in_root && !out_write(detail::root, detail::root_length))
        return false;
    return out_string(value);
}

} // namespace tolvane
