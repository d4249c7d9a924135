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
enum class search : unsigned char { not_yet, found, failed } root_search = search::not_yet;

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
void refuse(const char *what, const char *place, size_t length, const refusal &r)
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
}

// The two system calls a relocatable tool makes. On the two machines it is built and
// tested for, they are made directly: under BIND_NOW the loader would bind readlink and
// access at every start, answers that need no root included, for about 500 instructions
// each, more than finding and checking the root costs. The x32 ABI numbers its calls
// otherwise, so it takes the C library's path like every other system. Each returns what
// the C function returns, with errno set on failure. cppcheck cannot parse register
// variables, so it reads the C library's path too.
#if defined(__linux__) && defined(__x86_64__) && !defined(__ILP32__) && !defined(__CPPCHECK__)
#define TOLVANE_RAW_SYSCALLS 1
long raw_call(long number, long a, long b, long c, long d)
{
    long n;
    register long r10 __asm__("r10") = d; // the fourth argument goes in r10
    __asm__ volatile("syscall"
                     : "=a"(n)
                     : "0"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return n;
}
constexpr long call_readlinkat = 267, call_faccessat = 269;
#elif defined(__linux__) && defined(__aarch64__) && !defined(__CPPCHECK__)
#define TOLVANE_RAW_SYSCALLS 1
long raw_call(long number, long a, long b, long c, long d)
{
    register long x8 __asm__("x8") = number;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
}
constexpr long call_readlinkat = 78, call_faccessat = 48;
#endif

#ifdef TOLVANE_RAW_SYSCALLS
constexpr long at_fdcwd = -100;

// The kernel returns -errno on failure.
long kernel_result(long n)
{
    if (n < 0) {
        errno = static_cast<int>(-n);
        return -1;
    }
    return n;
}
#endif

// The kernel's link to the running program: its length, or -1.
ssize_t read_own_link(char *buffer, size_t size)
{
    static const char self[] = "/proc/self/exe";
#ifdef TOLVANE_RAW_SYSCALLS
    return kernel_result(raw_call(call_readlinkat, at_fdcwd, reinterpret_cast<long>(self),
                                  reinterpret_cast<long>(buffer), static_cast<long>(size)));
#else
    return readlink(self, buffer, size);
#endif
}

// Whether PATH names something that is there: 0, or -1.
int path_exists(const char *path)
{
#ifdef TOLVANE_RAW_SYSCALLS
    return static_cast<int>(kernel_result(
        raw_call(call_faccessat, at_fdcwd, reinterpret_cast<long>(path), F_OK, 0)));
#else
    return access(path, F_OK);
#endif
}

// "tolvane-config: cannot find its install: HEAD 'PLACE'...: WHY", for a tool that cannot
// tell which installed tree it belongs to: begun here, the caller says the rest, then
// gives up with the reason.
void begin_cannot_find(const char *head, const char *place, size_t length)
{
    what_failed.length = 0;
    say(what_failed, "tolvane-config: cannot find its install: ");
    say(what_failed, head);
    say(what_failed, " '");
    say(what_failed, place, length);
    say(what_failed, "'");
}

bool give_up(const char *why)
{
    out_flush_before_failure();
    report_failure(what_failed.bytes, why);
    return false;
}

bool ends_with(const char *text, size_t length, const char *end)
{
    size_t n = length_of(end);
    return length >= n && same_bytes(text + length - n, end, n);
}

// Finds the root of the tree the tool lies in: the folder of its own file less the
// tool's folder below the prefix. The kernel's link resolves symbolic links, so a link to
// the tool elsewhere answers for the tree the tool really lies in, and so does a tool in
// a folder that is itself a link: the tree is where the file is.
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
    // A program run from memory, or whose file was removed, has a name in the kernel's
    // link but no folder, and no tree around it.
    static const char memfd[] = "/memfd:";
    if ((length >= sizeof memfd - 1 && same_bytes(root, memfd, sizeof memfd - 1)) ||
        ends_with(root, length, " (deleted)")) {
        begin_cannot_find("it runs from", root, length);
        say(what_failed, ", which is no file in a folder");
        return give_up("it answers only from where it was installed");
    }
    while (length > 0 && root[length - 1] != '/')
        --length;
    if (length > 0)
        --length; // the "/" before the file name
    const char *bindir = setting(bindir_from_root);
    if (!ends_with(root, length, bindir)) {
        begin_cannot_find("it lies in", root, length);
        say(what_failed, ", not in a folder '");
        say(what_failed, bindir);
        say(what_failed, "' below the install's root");
        return give_up("it answers only from where it was installed");
    }
    root_length = length - length_of(bindir);
    // A copy of the tool alone, in some other folder named like its own, would answer
    // for a tree that is not there: the tree is there when its own tolvane.pc is.
    static char mark[sizeof root + sizeof layout::tree_mark];
    copy_bytes(mark, root, root_length);
    copy_bytes(mark + root_length, layout::tree_mark, sizeof layout::tree_mark);
    if (path_exists(mark) != 0) {
        int err = errno;
        begin_cannot_find("it would answer for", root, root_length);
        say(what_failed, ", which holds no '");
        say(what_failed, layout::tree_mark + 1);
        say(what_failed, "' (");
        say(what_failed, strerror(err));
        say(what_failed, ")");
        return give_up("it answers only for the tree it was installed in");
    }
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
    if (r.why == nullptr)
        return true;
    refuse("the install at", root, root_length, r);
    return false;
}

// A path as it stands in the tool, which a package manager may have rewritten: held to
// configure's rule and, like every path configure takes, absolute; the library directory
// is never empty.
bool check_whole(const char *value, rule which)
{
    value = as_reported(setting(value));
    size_t length = length_of(value);
    refusal r = check_value(value, length, which);
    if (r.why == nullptr && length > 0 && value[0] != '/')
        r = {length, "is not an absolute path, so it would name another file in each caller's "
                     "working directory"};
    if (r.why == nullptr && length == 0 && which == rule::libdir)
        r = {length, "is empty, and --ldflags needs the library's directory"};
    if (r.why == nullptr)
        return true;
    refuse("the path", value, length, r);
    return false;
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
    // An algorithm would pull in the C++ library the tool otherwise does without. cppcheck
    // names the loop in newer versions and its body in older ones.
    // cppcheck-suppress useStlAlgorithm
    for (const reported &r : report_paths) {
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
