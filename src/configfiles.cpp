// SPDX-License-Identifier: BSD-2-Clause
#include "configfiles.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdint.h>
#include <string.h>

// The build machine's tool for other architectures looks the account up in the root's own
// files: its getgrnam and getpwnam, declared in this namespace, are found before the C
// library's by the calls below.
#ifdef TOLVANE_ACCOUNTS_FROM_FILES
#include "account_files.h"
#endif
#include "install_root.h"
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
    // The paths, then the group, then the user, all before the first line, so a place
    // that cannot be reported or a missing account never leaves half a report behind.
    if (!paths_ready(paths::report))
        return false;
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
    constexpr bool conf = layout::confdir_in_root;
    return out_text("userdb=") && out_path(setting(userdb), conf) &&
           out_text("\nauthdaemonrc=") && out_path(setting(authdaemonrc), conf) &&
           out_text("\nauthldaprc=") && out_path(setting(authldaprc), layout::authldaprc_in_root) &&
           out_text("\nauthmysqlrc=") && out_path(setting(authmysqlrc), conf) &&
           out_text("\nauthpgsqlrc=") && out_path(setting(authpgsqlrc), conf) &&
           out_text("\nmailuser=") && out_string(setting(mailuser)) &&
           out_text("\nmailgroup=") && out_string(setting(mailgroup)) &&
           out_text("\nmailuid=") && put_id(uid) &&
           out_text("\nmailgid=") && put_id(gid) &&
           out_text("\nsbindir=") && out_path(setting(sbindir), layout::sbindir_in_root) &&
           out_text("\n");
    // clang-format on
}

} // namespace tolvane
