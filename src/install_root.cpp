// SPDX-License-Identifier: BSD-2-Clause
// Whether the paths an answer carries may be reported: the root a relocatable tool finds
// (own_file.cpp), and the paths that stand whole in the tool, which a package manager may
// have rewritten, each held to the rule configure holds the settings to (value_rule.cpp).
// A refused place ends the run with one line (failure_line.cpp).
#include "install_root.h"

#include "bytes.h"
#include "failure_line.h"
#include "own_file.h"
#include "settings.h"
#include "value_rule.h"

namespace tolvane {

namespace {

using detail::root;
using detail::root_length;

[[maybe_unused]] bool check_root(rule which, size_t longest_rest)
{
    refusal r = check_value(root, root_length, which);
    if (r.why == nullptr && root_length + longest_rest > layout::value_max)
        r = {root_length, "makes a path longer than the 4,095 bytes that Linux opens"};
    if (r.why == nullptr)
        return true;
    failure_refuse("the install at", root, root_length, r);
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
    failure_refuse("the path", value, length, r);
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
