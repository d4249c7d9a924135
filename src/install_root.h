// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

#include "layout.h"
#include "output.h"
#include "own_file.h"

namespace tolvane {

// The paths an answer carries. Each is checked at most once per run, and only when an
// answer that carries it is asked for.
enum class paths : unsigned char { ldflags, report };

// Makes sure that every path the answer carries may be reported: in a relocatable build
// the root is found from the tool's own file and held to configure's rule for the
// values; otherwise the values themselves are, since a package manager may have rewritten
// them in place. Returns false after one line on standard error; the run must then end
// with status 1 and write none of the answer.
bool paths_ready(paths which);

// A path setting that stands whole in the tool, as it is reported. A package manager that
// moves an install by rewriting its prefix in place may pad a shortened path with "/" in
// front rather than with NULs after it; a run of "/" at the start names the same folder
// as one, and is reported as one, as tolvane.pc and the CMake package give it.
inline const char *as_reported(const char *value)
{
    while (value[0] == '/' && value[1] == '/')
        ++value;
    return value;
}

// Writes a path setting: after the root found at run time when it is a remainder below
// the prefix (IN_ROOT, a constant of layout.h), as reported otherwise.
inline bool out_path(const char *value, bool in_root)
{
    if (in_root)
        return out_write(detail::root, detail::root_length) && out_string(value);
    return out_string(as_reported(value));
}

} // namespace tolvane
