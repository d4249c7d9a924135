// SPDX-License-Identifier: BSD-2-Clause
// getgrnam and getpwnam as a C library may answer a miss: no entry, and errno left at
// TOLVANE_SHIM_ERRNO, which POSIX allows to be 0, ENOENT, ESRCH, EBADF or EPERM for a
// name that is simply not there, and anything else for a database that could not be read.
// With TOLVANE_SHIM_MISS=user the group is found and only the user misses. Loaded with
// LD_PRELOAD, so that the tool's own lookups meet it.
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>

namespace {

void *miss()
{
    const char *e = getenv("TOLVANE_SHIM_ERRNO");
    errno = e != nullptr ? atoi(e) : 0;
    return nullptr;
}

char group_name[] = "palvern";
struct group found_group = {group_name, nullptr, 2042, nullptr};

} // namespace

extern "C" struct group *getgrnam(const char *)
{
    const char *which = getenv("TOLVANE_SHIM_MISS");
    if (which != nullptr && strcmp(which, "user") == 0)
        return &found_group;
    return static_cast<struct group *>(miss());
}

extern "C" struct passwd *getpwnam(const char *)
{
    return static_cast<struct passwd *>(miss());
}
