// SPDX-License-Identifier: BSD-2-Clause
// The tool's own file, from which a relocatable tool finds the tree it belongs to: the
// kernel's link to the running program, the programs that have no file (run from
// memory, or removed), and the tree's mark, its own tolvane.pc. Whether the root found
// may be reported is install_root.cpp's to say.
#include "own_file.h"

#include <errno.h>
#include <string.h>

#include <unistd.h>

#include "bytes.h"
#include "failure_line.h"
#include "layout.h"
#include "output.h"
#include "settings.h"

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
    failure_start("tolvane-config: cannot find its install: ");
    failure_add(head);
    failure_add(" '");
    failure_add_place(place, length);
    failure_add("'");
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
        failure_add(", which is no file in a folder");
        return failure_give_up("it answers only from where it was installed");
    }
    while (length > 0 && root[length - 1] != '/')
        --length;
    if (length > 0)
        --length; // the "/" before the file name
    const char *bindir = setting(bindir_from_root);
    if (!ends_with(root, length, bindir)) {
        begin_cannot_find("it lies in", root, length);
        failure_add(", not in a folder '");
        failure_add(bindir);
        failure_add("' below the install's root");
        return failure_give_up("it answers only from where it was installed");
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
        failure_add(", which holds no '");
        failure_add(layout::tree_mark + 1);
        failure_add("' (");
        failure_add(strerror(err));
        failure_add(")");
        return failure_give_up("it answers only for the tree it was installed in");
    }
    return true;
}

} // namespace

// The root is looked for once per run, and only by an answer that carries it. A fixed
// build never looks for it.
bool find_root()
{
    if (root_search == search::not_yet)
        root_search = look_for_root() ? search::found : search::failed;
    return root_search == search::found;
}

} // namespace tolvane
