// SPDX-License-Identifier: BSD-2-Clause
#include "driver.h"

#include <stddef.h>

#include "bytes.h"

#include "configfiles.h"
#include "install_root.h"
#include "output.h"
#include "settings.h"
#include "version_check.h"

namespace tolvane {
namespace {

enum class answer : unsigned char { version, requirement, ldflags, configfiles };

struct option {
    const char *text;
    size_t length;
    bool takes_value; // matches any argument that starts with the text
    answer what;
};

template <size_t N>
constexpr option make_option(const char (&text)[N], bool takes_value, answer what)
{
    static_assert(N > 3, "matches() reads the byte after the two hyphens");
    return {text, N - 1, takes_value, what};
}

// Tried in this order on every argument. No argument can match two rows, so each
// argument gets one answer at most.
constexpr option options[] = {
    make_option("--version", false, answer::version),
    make_option("--version=", true, answer::requirement),
    make_option("--ldflags", false, answer::ldflags),
    make_option("--configfiles", false, answer::configfiles),
};

// Build scripts may pass thousands of arguments, so a row is rejected by the argument's
// length, then by the byte after the two hyphens where the options differ, before the
// whole text is compared.
bool matches(const char *arg, size_t length, const option &opt)
{
    if (opt.takes_value ? length < opt.length : length != opt.length)
        return false;
    return arg[2] == opt.text[2] && same_bytes(arg, opt.text, opt.length);
}

// The version's line, put together once per run rather than once per answer: a build
// script may ask for it thousands of times. A version too long for the short line is
// written from the setting itself.
struct version_line {
    const char *text;
    size_t length; // of the version alone
    char line[16];
    bool is_short;
};

void make_version_line(version_line &v)
{
    v.text = setting(version);
    v.length = length_of(v.text);
    v.is_short = v.length < sizeof v.line;
    if (v.is_short) {
        copy_bytes(v.line, v.text, v.length);
        v.line[v.length] = '\n';
    }
}

bool give(answer what, const char *arg, const version_line &installed)
{
    switch (what) {
    case answer::version:
        if (installed.is_short)
            return out_short(installed.line, installed.length + 1);
        return out_write(installed.text, installed.length) && out_text("\n");
    case answer::requirement:
        return version_at_least(arg + sizeof "--version=" - 1) ? out_text("yes\n")
                                                               : out_text("no\n");
    case answer::ldflags:
        return paths_ready(paths::ldflags) && out_text("-L") &&
               out_path(setting(libdir), layout::link_dir_in_root) &&
               out_text(" -Wl,-rpath -Wl,") &&
               out_path(setting(libdir), layout::libdir_in_root) && out_text("\n");
    case answer::configfiles:
        return print_configfiles();
    }
    return true;
}

} // namespace

int run(int argc, char **argv)
{
    version_line installed = {};
    make_version_line(installed);
    // The count bounds the walk; the vector's closing null is never needed.
    for (int i = 1; i < argc; ++i) {
        size_t length = length_of(argv[i]);
        for (const option &opt : options) {
            // Every row is tried, in order; an algorithm would say less and pull in the
            // C++ library the tool otherwise does without.
            // cppcheck-suppress useStlAlgorithm
            if (matches(argv[i], length, opt) && !give(opt.what, argv[i], installed))
                return 1;
        }
    }
    return out_finish() ? 0 : 1;
}

} // namespace tolvane
