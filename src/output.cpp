// SPDX-License-Identifier: BSD-2-Clause
#include "output.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "bytes.h"

namespace tolvane {
namespace {

void report_write_error(int err)
{
    report_failure("Cannot write to standard output", strerror(err));
}

// A parent may hand over a non-blocking descriptor (a pipe from Node.js, a terminal left
// so by another program). When it is full the write says EAGAIN; waiting until it takes
// more loses nothing, where giving up would cut the answers short.
bool wait_until_writable()
{
    struct pollfd fd = {STDOUT_FILENO, POLLOUT, 0};
    while (poll(&fd, 1, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Writes straight to descriptor 1, retrying short and interrupted writes. Going through
// stdio here would only copy the block once more, and its code alone costs about as much
// memory as the rest of the process. errno is read right after the failing call: anything
// later may change it.
bool write_through(const char *text, size_t length, bool report)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, text, length);
        if (n > 0) {
            text += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_writable())
            continue;
        if (report)
            report_write_error(n < 0 ? errno : EIO);
        return false;
    }
    return true;
}

} // namespace

// The block lives here rather than in stdio, which would take it from the heap, and one
// copy per answer into it is cheaper than a stdio call per answer.
namespace detail {
char block[8192];
size_t used;

// The block is full: write it, then take the text into the empty block, or write it
// straight through when even an empty block cannot hold it.
bool out_write_through(const char *text, size_t length)
{
    if (used != 0 && !write_through(block, used, true))
        return false;
    used = 0;
    if (length > sizeof block)
        return write_through(text, length, true);
    copy_bytes(block, text, length);
    used = length;
    return true;
}
} // namespace detail

using detail::block;
using detail::used;

bool out_finish()
{
    bool written = used == 0 || write_through(block, used, true);
    used = 0;
    return written;
}

void out_flush_before_failure()
{
    if (used != 0)
        write_through(block, used, false);
    used = 0;
}

void report_failure(const char *what, const char *reason)
{
    // A failure line that cannot be written has nowhere left to be reported; the status
    // still says that the run failed.
    // NOLINTNEXTLINE(cert-err33-c)
    fprintf(stderr, "%s: %s\n", what, reason);
}

} // namespace tolvane
