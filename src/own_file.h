// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

namespace tolvane {

// The root of the installed tree a relocatable tool lies in, found from the tool's own
// file: the folder it runs from, less its folder below the prefix.
namespace detail {
extern char root[4096];
extern size_t root_length;
} // namespace detail

// Finds the root, once per run: true when the tool lies in a tree that is there. Returns
// false after one line on standard error, and again each time it is asked.
bool find_root();

} // namespace tolvane
