// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

namespace tolvane {

// The rule configure holds every reported value to, for a place that is only known at run
// time: the root of a relocatable install, or a path that a package manager rewrote in
// place. A value may hold ASCII letters and digits, the punctuation configure names, and
// UTF-8 beyond ASCII other than white space and controls; a library directory only ASCII
// from its own smaller set.
enum class rule : unsigned char { value, libdir };

struct refusal {
    size_t at;       // the offending byte's offset; the length for a value that is too long
    const char *why; // what the byte is to the answers' readers; nullptr when accepted
};

refusal check_value(const char *text, size_t length, rule which);

} // namespace tolvane
