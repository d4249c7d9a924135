// SPDX-License-Identifier: BSD-2-Clause
#include "configfiles.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdint.h>
#include <string.h>

#include "output.h"
#include "settings.h"

namespace tolvane {
namespace {

// getgrnam(3) and getpwnam(3) allow errno to be left at 0, or set to ENOENT, ESRCH, EBADF
// or EPERM, when the name is simply not there. Their texts ("Success", "No such file or
// directory") would send the reader looking for the wrong fault, so a miss is said as
// what it is; any other errno is a database that could not be read, and its own text
// says why.
bool means_no_entry(int err)
{
    return err == 0 || err == ENOENT || err == ESRCH || err == EBADF || err == EPERM;
}

void report_lookup_failure(const char *what, int err, const char *no_entry)
{
    out_flush_before_failure();
    report_failure(what, means_no_entry(err) ? no_entry : strerror(err));
}

// Ids are unsigned: a uid of 3000000000 must not come out negative.
bool put_id(uintmax_t id)
{
    char digits[3 * sizeof id];
    char *p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + id % 10);
        id /= 10;
    } while (id != 0);
    return out_write(p, static_cast<size_t>(digits + sizeof digits - p));
}

} // namespace

bool print_configfiles()
{
    // The group comes first, and both lookups finish before the first line, so a missing
    // account never leaves half a report behind.
    errno = 0;
    const struct group *gr = getgrnam(setting(mailgroup));
    if (gr == nullptr) {
        report_lookup_failure(group_lookup_failure, errno, "No such group");
        return false;
    }
    uintmax_t gid = gr->gr_gid;

    errno = 0;
    const struct passwd *pw = getpwnam(setting(mailuser));
    if (pw == nullptr) {
        report_lookup_failure(user_lookup_failure, errno, "No such user");
        return false;
    }
    uintmax_t uid = pw->pw_uid;

    // One report line per source line, so that the order can be read off.
    // clang-format off
    return out_text("userdb=") && out_string(setting(userdb)) &&
           out_text("\nauthdaemonrc=") && out_string(setting(authdaemonrc)) &&
           out_text("\nauthldaprc=") && out_string(setting(authldaprc)) &&
           out_text("\nauthmysqlrc=") && out_string(setting(authmysqlrc)) &&
           out_text("\nauthpgsqlrc=") && out_string(setting(authpgsqlrc)) &&
           out_text("\nmailuser=") && out_string(setting(mailuser)) &&
           out_text("\nmailgroup=") && out_string(setting(mailgroup)) &&
           out_text("\nmailuid=") && put_id(uid) &&
           out_text("\nmailgid=") && put_id(gid) &&
           out_text("\nsbindir=") && out_string(setting(sbindir)) && out_text("\n");
    // clang-format on
}

} // namespace tolvane
