// SPDX-License-Identifier: BSD-2-Clause
// The build machine's tool for another architecture's install: run as
// <triplet>-tolvane-config, it answers what that architecture's own tolvane-config answers,
// from the values file that architecture's build installed, with the mail account's ids
// from the root's own account files. The root is PKG_CONFIG_SYSROOT_DIR, as for
// pkg-config, or "/" without it; in a sysroot the -L directory of --ldflags lies below
// it, where the build machine links, and every other path is the target's.
//
// The answers come from the same driver and report as the plain tool's; only where the
// settings and the ids come from differs.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "account_files.h"
#include "arch_place.h"
#include "bytes.h"
#include "driver.h"
#include "failure_line.h"
#include "layout.h"
#include "loaded_settings.h"
#include "own_file.h"
#include "settings.h"
#include "value_rule.h"

namespace {

using tolvane::detail::root;
using tolvane::detail::root_length;

constexpr char suffix[] = "-tolvane-config";
constexpr size_t triplet_max = 64;

char program[triplet_max + sizeof suffix];
char triplet[triplet_max + 1];
char values_path[8192 + triplet_max + 64];

bool refuse(const char *what, const char *place, size_t length, const char *why)
{
    tolvane::failure_start(program);
    tolvane::failure_add(what);
    tolvane::failure_add_place(place, length);
    tolvane::failure_add("'");
    return tolvane::failure_give_up(why);
}

bool triplet_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
}

// The architecture is the name the tool is run by, as for <triplet>-pkg-config.
bool take_name(const char *arg0)
{
    const char *base = arg0 == nullptr ? "" : arg0;
    for (const char *p = base; *p != '\0'; ++p) {
        if (*p == '/')
            base = p + 1;
    }
    size_t length = tolvane::length_of(base);
    size_t n = length >= sizeof suffix - 1 ? length - (sizeof suffix - 1) : 0;
    bool named =
        n > 0 && n <= triplet_max && tolvane::same_bytes(base + n, suffix, sizeof suffix - 1);
    for (size_t i = 0; named && i < n; ++i)
        named = triplet_byte(base[i]);
    if (!named) {
        tolvane::copy_bytes(program, "tolvane-config-arch", sizeof "tolvane-config-arch");
        return refuse(": cannot tell the architecture from the name '", base, length,
                      "run it by a link named <triplet>-tolvane-config, such as "
                      "aarch64-linux-gnu-tolvane-config");
    }
    tolvane::copy_bytes(triplet, base, n);
    triplet[n] = '\0';
    tolvane::copy_bytes(program, triplet, n);
    tolvane::copy_bytes(program + n, suffix, sizeof suffix);
    return true;
}

// PKG_CONFIG_SYSROOT_DIR, where given, is put in front of the -L directory and of every
// file read, so it is held to the library directory's rule, and must be a folder.
bool take_root()
{
    const char *given = getenv("PKG_CONFIG_SYSROOT_DIR");
    size_t length = given == nullptr ? 0 : tolvane::length_of(given);
    if (length == 0)
        return true;
    constexpr char what[] = ": cannot use PKG_CONFIG_SYSROOT_DIR '";
    if (given[0] != '/')
        return refuse(what, given, length,
                      "is not an absolute path, so it would name another folder in each "
                      "caller's working directory");
    tolvane::refusal r = tolvane::check_value(given, length, tolvane::rule::libdir);
    if (r.why != nullptr) {
        if (r.at < length) {
            tolvane::failure_start(program);
            tolvane::failure_add(what);
            tolvane::failure_add_place(given, length);
            tolvane::failure_add("': byte '");
            tolvane::failure_add_place(given + r.at, 1);
            tolvane::failure_add("'");
            return tolvane::failure_give_up(r.why);
        }
        return refuse(what, given, length, r.why);
    }
    struct stat st = {};
    if (stat(given, &st) != 0)
        return refuse(what, given, length, strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return refuse(what, given, length, strerror(ENOTDIR));
    // "/" and a trailing "/" name the root the paths are then written below.
    while (length > 0 && given[length - 1] == '/')
        --length;
    tolvane::copy_bytes(root, given, length);
    root_length = length;
    root[length] = '\0';
    return true;
}

void append(size_t &at, const char *text, size_t length)
{
    tolvane::copy_bytes(values_path + at, text, length);
    at += length;
    values_path[at] = '\0';
}

} // namespace

int main(int argc, char **argv)
{
    if (!take_name(argc > 0 ? argv[0] : nullptr) || !take_root())
        return 1;
    size_t at = 0;
    append(at, root, root_length);
    append(at, tolvane::arch::libdir, tolvane::length_of(tolvane::arch::libdir));
    append(at, "/", 1);
    append(at, triplet, tolvane::length_of(triplet));
    append(at, tolvane::arch::values_file, sizeof tolvane::arch::values_file - 1);
    if (!tolvane::load_settings(values_path, triplet, program))
        return 1;
    if (root_length + tolvane::length_of(tolvane::libdir) > tolvane::layout::value_max) {
        refuse(": cannot use PKG_CONFIG_SYSROOT_DIR '", root, root_length,
               "makes the library's directory longer than the 4,095 bytes that Linux opens");
        return 1;
    }
    tolvane::account_files_root(root, root_length, program);
    return tolvane::run(argc, argv);
}
