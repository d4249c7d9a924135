// SPDX-License-Identifier: BSD-2-Clause
#include "install_root.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "settings.h"
#include "value_rule.h"

namespace tolvane {

namespace detail {
char root[4096];
size_t root_length;
} // namespace detail

namespace {

using detail::root;
using detail::root_length;

// Whether the root has been looked for, and found.
enum class search { not_yet, found, failed } root_search = search::not_yet;

// Messages name a place as it is, but for the bytes that a terminal could act on or that
// are not text: those are written as \xNN, so that the line is safe to show and says
// exactly which bytes the place holds.
char message[4 * sizeof root + 512];
size_t message_length;

void say(const char *text, size_t length)
{
    for (size_t i = 0; i < length && message_length < sizeof message - 5; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            message[message_length++] = static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            message[message_length++] = '\\';
            message[message_length++] = 'x';
            message[message_length++] = hex[c >> 4];
            message[message_length++] = hex[c & 15];
        }
    }
    message[message_length] = '\0';
}

void say(const char *text) { say(text, strlen(text)); }

// "tolvane-config: cannot report WHAT 'PLACE': byte 'B' WHY", the failure line for a
// place that the rule refuses.
bool refuse(const char *what, const char *place, size_t length, const refusal &r)
{
    message_length = 0;
    say("tolvane-config: cannot report ");
    say(what);
    say(" '");
    say(place, length);
    say("'");
    char reason[512];
    size_t n = 0;
    if (r.at < length) {
        message[message_length++] = '\0';
        size_t start = message_length;
        say("byte '");
        say(place + r.at, 1);
        say("' ");
        n = message_length - start;
        memcpy(reason, message + start, n);
        message_length = start - 1;
        message[message_length] = '\0';
    }
    size_t why = strlen(r.why);
    if (n + why >= sizeof reason)
        why = sizeof reason - n - 1;
    memcpy(reason + n, r.why, why);
    reason[n + why] = '\0';
    out_flush_before_failure();
    report_failure(message, reason);
    return false;
}

// Finds the root of the tree the tool lies in: the folder of its own file less the
// tool's folder below the prefix. The kernel's link resolves symbolic links, so a link to
// the tool elsewhere answers for the tree the tool really lies in.
bool look_for_root()
{
    ssize_t n = readlink("/proc/self/exe", root, sizeof root);
    if (n < 0) {
        int err = errno;
        out_flush_before_failure();
        report_failure("tolvane-config: cannot find its own file, and so its install, in "
                       "/proc/self/exe",
                       strerror(err));
        return false;
    }
    auto length = static_cast<size_t>(n);
    if (length == sizeof root) {
        out_flush_before_failure();
        report_failure("tolvane-config: cannot find its install",
                       "the path of its own file is longer than Linux opens");
        return false;
    }
    while (length > 0 && root[length - 1] != '/')
        --length;
    if (length > 0)
        --length; // the "/" before the file name
    size_t tail = strlen(setting(bindir_from_root));
    if (length < tail || memcmp(root + length - tail, setting(bindir_from_root), tail) != 0) {
        message_length = 0;
        say("tolvane-config: cannot find its install: it lies in '");
        say(root, length);
        say("', not in a folder '");
        say(setting(bindir_from_root));
        say("' below the install's root");
        out_flush_before_failure();
        report_failure(message, "it answers only from where it was installed");
        return false;
    }
    root_length = length - tail;
    return true;
}

// The root is looked for once per run, and only by an answer that carries it.
bool find_root()
{
    if (root_search == search::not_yet)
        root_search = look_for_root() ? search::found : search::failed;
    return root_search == search::found;
}

bool check_root(rule which, size_t longest_rest)
{
    refusal r = check_value(root, root_length, which);
    if (r.why == nullptr && root_length + longest_rest > layout::value_max)
        r = {root_length, "makes a path longer than the 4,095 bytes that Linux opens"};
    return r.why == nullptr || refuse("the install at", root, root_length, r);
}

bool check_whole(const char *value, rule which)
{
    value = setting(value);
    size_t length = strlen(value);
    refusal r = check_value(value, length, which);
    return r.why == nullptr || refuse("the path", value, length, r);
}

bool check_ldflags()
{
    if (!layout::libdir_in_root)
        return check_whole(libdir, rule::libdir);
    return find_root() && check_root(rule::libdir, strlen(setting(libdir)));
}

bool check_report()
{
    struct reported {
        const char *value;
        bool in_root;
    };
    const reported report[] = {
        {userdb, layout::confdir_in_root},        {authdaemonrc, layout::confdir_in_root},
        {authmysqlrc, layout::confdir_in_root},   {authpgsqlrc, layout::confdir_in_root},
        {authldaprc, layout::authldaprc_in_root}, {sbindir, layout::sbindir_in_root},
    };
    // A path below the root is checked with the root, since configure checked the rest;
    // any other is checked as it stands, since a package manager may have rewritten it.
    size_t longest_rest = 0;
    bool any_in_root = false;
    for (const reported &r : report) {
        if (r.in_root) {
            size_t n = strlen(setting(r.value));
            longest_rest = n > longest_rest ? n : longest_rest;
            any_in_root = true;
        } else if (!check_whole(r.value, rule::value)) {
            return false;
        }
    }
    return !any_in_root || (find_root() && check_root(rule::value, longest_rest));
}

} // namespace

bool paths_ready(paths which)
{
    // Checked once per run: an answer asked for many times costs its check once.
    static bool ready[2];
    auto i = static_cast<unsigned>(which);
    if (ready[i])
        return true;
    ready[i] = which == paths::ldflags ? check_ldflags() : check_report();
    return ready[i];
}

} // namespace tolvane
