// SPDX-License-Identifier: BSD-2-Clause
#include "install_root.h"

#include <errno.h>
#include <string.h>

#include <unistd.h>

#include "bytes.h"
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

// A failure line's two parts, "what" and "reason", put together without the heap.
struct text {
    char bytes[4 * sizeof root + 512];
    size_t length;
};
text what_failed;
text why_failed;

// Messages name a place as it is, but for the bytes that a terminal could act on or that
// are not text: those are written as \xNN, so that the line is safe to show and says
// exactly which bytes the place holds.
void say(text &to, const char *from, size_t length)
{
    for (size_t i = 0; i < length && to.length < sizeof to.bytes - 5; ++i) {
        auto c = static_cast<unsigned char>(from[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            to.bytes[to.length++] = static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            to.bytes[to.length++] = '\\';
            to.bytes[to.length++] = 'x';
            to.bytes[to.length++] = hex[c >> 4];
            to.bytes[to.length++] = hex[c & 15];
        }
    }
    to.bytes[to.length] = '\0';
}

void say(text &to, const char *from) { say(to, from, length_of(from)); }

// "tolvane-config: cannot report WHAT 'PLACE': byte 'B' WHY", the failure line for a
// place that the rule refuses.
bool refuse(const char *what, const char *place, size_t length, const refusal &r)
{
    what_failed.length = 0;
    say(what_failed, "tolvane-config: cannot report ");
    say(what_failed, what);
    say(what_failed, " '");
    say(what_failed, place, length);
    say(what_failed, "'");
    why_failed.length = 0;
    if (r.at < length) {
        say(why_failed, "byte '");
        say(why_failed, place + r.at, 1);
        say(why_failed, "' ");
    }
    say(why_failed, r.why);
    out_flush_before_failure();
    report_failure(what_failed.bytes, why_failed.bytes);
    return false;
}

// The kernel's link to the running program. On the two machines it is built and tested
// for, it is asked for with the system call itself: under BIND_NOW the loader would bind
// readlink at every start, answers that need no root included, for about 500
// instructions, more than finding and checking the root costs. Elsewhere readlink does.
// Returns the length, or -1 with errno set.
ssize_t read_own_link(char *buffer, size_t size)
{
    static const char self[] = "/proc/self/exe";
#if defined(__linux__) && defined(__x86_64__)
    // readlinkat(AT_FDCWD, self, buffer, size): the fourth argument goes in r10.
    long n;
    register size_t r10 __asm__("r10") = size;
    __asm__ volatile("syscall"
                     : "=a"(n)
                     : "0"(267L), "D"(-100L), "S"(self), "d"(buffer), "r"(r10)
                     : "rcx", "r11", "memory");
#elif defined(__linux__) && defined(__aarch64__)
    register long x8 __asm__("x8") = 78;
    register long x0 __asm__("x0") = -100;
    register const char *x1 __asm__("x1") = self;
    register char *x2 __asm__("x2") = buffer;
    register size_t x3 __asm__("x3") = size;
    // readlinkat(AT_FDCWD, self, buffer, size), number 78 on this machine.
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    long n = x0;
#else
    return readlink(self, buffer, size);
#endif
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
    // The kernel returns -errno on failure.
    if (n < 0) {
        errno = static_cast<int>(-n);
        return -1;
    }
    return n;
#endif
}

// Finds the root of the tree the tool lies in: the folder of its own file less the
// tool's folder below the prefix. The kernel's link resolves symbolic links, so a link to
// the tool elsewhere answers for the tree the tool really lies in.
bool look_for_root()
{
    ssize_t n = read_own_link(root, sizeof root);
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
    size_t tail = length_of(setting(bindir_from_root));
    if (length < tail || !same_bytes(root + length - tail, setting(bindir_from_root), tail)) {
        what_failed.length = 0;
        say(what_failed, "tolvane-config: cannot find its install: it lies in '");
        say(what_failed, root, length);
        say(what_failed, "', not in a folder '");
        say(what_failed, setting(bindir_from_root));
        say(what_failed, "' below the install's root");
        out_flush_before_failure();
        report_failure(what_failed.bytes, "it answers only from where it was installed");
        return false;
    }
    root_length = length - tail;
    return true;
}

// The root is looked for once per run, and only by an answer that carries it. A fixed
// build never looks for it.
[[maybe_unused]] bool find_root()
{
    if (root_search == search::not_yet)
        root_search = look_for_root() ? search::found : search::failed;
    return root_search == search::found;
}

[[maybe_unused]] bool check_root(rule which, size_t longest_rest)
{
    refusal r = check_value(root, root_length, which);
    if (r.why == nullptr && root_length + longest_rest > layout::value_max)
        r = {root_length, "makes a path longer than the 4,095 bytes that Linux opens"};
    return r.why == nullptr || refuse("the install at", root, root_length, r);
}

bool check_whole(const char *value, rule which)
{
    value = setting(value);
    size_t length = length_of(value);
    refusal r = check_value(value, length, which);
    return r.why == nullptr || refuse("the path", value, length, r);
}

bool check_ldflags()
{
    if constexpr (!layout::libdir_in_root)
        return check_whole(libdir, rule::libdir);
    else
        return find_root() && check_root(rule::libdir, length_of(setting(libdir)));
}

struct reported {
    const char *value;
    bool in_root;
};

// The report's paths, each with whether it lies below the root.
const reported report_paths[] = {
    {userdb, layout::confdir_in_root},        {authdaemonrc, layout::confdir_in_root},
    {authmysqlrc, layout::confdir_in_root},   {authpgsqlrc, layout::confdir_in_root},
    {authldaprc, layout::authldaprc_in_root}, {sbindir, layout::sbindir_in_root},
};

[[maybe_unused]] size_t longest_rest_in_root()
{
    size_t longest = 0;
    for (const reported &r : report_paths) {
        size_t n = r.in_root ? length_of(setting(r.value)) : 0;
        longest = n > longest ? n : longest;
    }
    return longest;
}

bool check_report()
{
    // A path below the root is checked with the root, since configure checked the rest;
    // any other is checked as it stands, since a package manager may have rewritten it.
    for (const reported &r : report_paths) {
        // An algorithm would pull in the C++ library the tool otherwise does without.
        // cppcheck-suppress useStlAlgorithm
        if (!r.in_root && !check_whole(r.value, rule::value))
            return false;
    }
    // Decided when the tool is built, so that a fixed tool has no way to the root at all.
    if constexpr (layout::report_in_root)
        return find_root() && check_root(rule::value, longest_rest_in_root());
    else
        return true;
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
