// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

#include "bytes.h"

namespace tolvane {

// Standard output, gathered into blocks so that many answers cost one write. Every
// function that writes returns false once a write has failed; the failure has then been
// reported on standard error and the run must end with status 1.
//
// The common case, an answer that fits in the block, is inline: with thousands of
// arguments a call per answer would cost more than the answer itself.
namespace detail {
extern char block[8192];
extern size_t used;
// Writes the block, then takes the text into the empty block (or writes it straight
// through when even an empty block cannot hold it).
bool out_write_through(const char *text, size_t length);
} // namespace detail

inline bool out_write(const char *text, size_t length)
{
    if (length > sizeof detail::block - detail::used)
        return detail::out_write_through(text, length);
    copy_bytes(detail::block + detail::used, text, length);
    detail::used += length;
    return true;
}

// A literal of the code's own, whose length the compiler knows: copied in a few fixed-size
// moves rather than a loop.
template <size_t N> bool out_text(const char (&text)[N])
{
    if (N - 1 > sizeof detail::block - detail::used)
        return detail::out_write_through(text, N - 1);
    __builtin_memcpy(detail::block + detail::used, text, N - 1);
    detail::used += N - 1;
    return true;
}

// A text of at most 16 bytes held at the start of 16 readable ones, such as a line the
// run has put together once: copied whole in two fixed-size moves however long it is.
inline bool out_short(const char (&text)[16], size_t length)
{
    // Near the block's end, the block is written out first and the text starts the next.
    if (sizeof detail::block - detail::used < sizeof text)
        return detail::out_write_through(text, length);
    __builtin_memcpy(detail::block + detail::used, text, sizeof text);
    detail::used += length;
    return true;
}

// A NUL-terminated text whose length is only known at run time: an installation setting.
inline bool out_string(const char *text) { return out_write(text, length_of(text)); }

// Writes what is gathered and checks that standard output took all of it. Nothing else
// writes to standard output, so this is the one flush the run needs.
bool out_finish();

// Writes what is gathered before another failure ends the run; that failure's own line
// explains the run, so a failed write here is not reported on top of it.
void out_flush_before_failure();

// One line on standard error: "what: reason".
void report_failure(const char *what, const char *reason);

} // namespace tolvane
