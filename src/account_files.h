// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <grp.h>
#include <pwd.h>
#include <stddef.h>

namespace tolvane {

// The mail account of another root, as the build machine's tool for another architecture
// looks it up: in the root's own etc/group and etc/passwd, read as plain files the way
// useradd --prefix reads them, never through this machine's NSS, whose answers are this
// machine's. Declared in the tool's namespace, these two take the place of the C
// library's functions of the same names in the report's code when it is built with
// TOLVANE_ACCOUNTS_FROM_FILES.
//
// A name that is not in the file gives nullptr with errno 0, which the report says as a
// missing entry. A file that cannot be opened or read ends the run at once, after one line
// on standard error that names it: that root holds no account database.
const struct group *getgrnam(const char *name);
const struct passwd *getpwnam(const char *name);

// The root whose files are read (ROOT_LENGTH bytes, "" for "/"), and the program's name
// for the failure line.
void account_files_root(const char *root, size_t root_length, const char *program);

} // namespace tolvane
