// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

#include "value_rule.h"

namespace tolvane {

// The one line on standard error that ends a run whose answer cannot be given, put
// together without the heap as "WHAT: WHY", where WHAT names a place. A place is written
// as it is, but for the bytes that a terminal could act on or that are not text.

// Starts the line's first part with TEXT, or adds TEXT to it.
void failure_start(const char *text);
void failure_add(const char *text);
// Adds a place of LENGTH bytes, each byte that is not printable ASCII, and the backslash,
// written as \xNN.
void failure_add_place(const char *place, size_t length);

// Writes what standard output has gathered, then the line, with WHY as its reason.
// Returns false, for the caller to return.
bool failure_give_up(const char *why);

// "tolvane-config: cannot report WHAT 'PLACE': byte 'B' WHY", the line for a place that
// the rule refuses.
void failure_refuse(const char *what, const char *place, size_t length, const refusal &r);

} // namespace tolvane
