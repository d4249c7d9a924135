#include "output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace tolvane {
namespace {

bool unbuffered;

void report_write_error(int err)
{
    report_failure("Cannot write to standard output", strerror(err));
}

// Hands the bytes to stdio, which writes them at once (the stream is unbuffered) and
// retries short writes. errno is read right after the failing call: anything later may
// change it.
bool write_through(const char *text, size_t length, bool report)
{
    if (!unbuffered) {
        setvbuf(stdout, nullptr, _IONBF, 0);
        unbuffered = true;
    }
    if (fwrite(text, 1, length, stdout) == length)
        return true;
    int err = errno;
    if (report)
        report_write_error(err);
    return false;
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
    memcpy(block, text, length);
    used = length;
    return true;
}
} // namespace detail

using detail::block;
using detail::used;

bool out_finish()
{
    if (used != 0 && !write_through(block, used, true))
        return false;
    used = 0;
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout)) {
        report_write_error(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

void out_flush_before_failure()
{
    if (used != 0)
        write_through(block, used, false);
    used = 0;
}

void report_failure(const char *what, const char *reason)
{
    fprintf(stderr, "%s: %s\n", what, reason);
}

} // namespace tolvane
