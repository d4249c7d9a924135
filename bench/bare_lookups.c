/* SPDX-License-Identifier: BSD-2-Clause */
/* The floor for --configfiles: the two account lookups and one printf of the report,
 * with nothing else a real tool needs (no argument handling, no error checks). */
#include <grp.h>
#include <pwd.h>
#include <stdio.h>

int main(void)
{
    struct group *gr = getgrnam("palvern");
    struct passwd *pw = getpwnam("palvern");
    if (gr == NULL || pw == NULL)
        return 1;
    printf("userdb=%s\nauthdaemonrc=%s\nauthldaprc=%s\nauthmysqlrc=%s\nauthpgsqlrc=%s\n"
           "mailuser=%s\nmailgroup=%s\nmailuid=%u\nmailgid=%u\nsbindir=%s\n",
           "/usr/local/etc/tolvane/userdb", "/usr/local/etc/tolvane/authdaemonrc", "",
           "/usr/local/etc/tolvane/authmysqlrc", "/usr/local/etc/tolvane/authpgsqlrc",
           "palvern", "palvern", (unsigned)pw->pw_uid, (unsigned)gr->gr_gid,
           "/usr/local/sbin");
    return 0;
}
