// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <string>

#include "value_rule.h"

namespace {

using tolvane::check_value;
using tolvane::rule;

struct rule_case {
    std::string text;
    rule which;
    bool accepted;
    size_t at;       // where a refused value is refused
    const char *why; // words of the reason
};

// Places that a run-time root or a rewritten path may be, in both directions: what every
// reader of the answers takes as it stands, and what one of them would act on or change.
TEST(ValueRule, AcceptsWhatReadsBackAndRefusesTheRest)
{
    const rule_case cases[] = {
        {"/srv/tree", rule::value, true, 0, nullptr},
        {"", rule::value, true, 0, nullptr},
        {"/opt/tv-lib@2=y~/tv+1", rule::libdir, true, 0, nullptr},
        {"/srv/a=b,c:d%e^g!h*i?j[k]l{m,n}~o", rule::value, true, 0, nullptr},
        {"/srv/t\xc3\xb8lvane/\xe9\x85\x8d\xe7\xbd\xae/\xf0\x9f\x98\x80", rule::value, true, 0,
         nullptr},
        {"/a/.../b/.x/x./..y", rule::value, true, 0, nullptr},
        {"/srv/my dir", rule::value, false, 7, "white space"},
        {"/srv/my dir", rule::libdir, false, 7, "white space"},
        {"/srv/a\tb", rule::value, false, 6, "white space"},
        {"/srv/$(touch x)", rule::value, false, 5, "syntax"},
        {"/srv/a;b", rule::value, false, 6, "syntax"},
        {"/srv/a`b", rule::value, false, 6, "syntax"},
        {"/srv/a\\b", rule::value, false, 6, "syntax"},
        {"/srv/a'b", rule::value, false, 6, "syntax"},
        {"/srv/a#b", rule::value, false, 6, "syntax"},
        {"/srv/a\nb", rule::value, false, 6, "control byte"},
        {"/srv/a\x7f", rule::value, false, 6, "control byte"},
        {std::string("/srv/a\0b", 8), rule::value, false, 6, "control byte"},
        {"~/x", rule::value, false, 0, "after ':'"},
        {"/a:~/x", rule::value, false, 3, "after ':'"},
        {"/a/../b", rule::value, false, 3, "'..'"},
        {"/a/..", rule::value, false, 3, "'..'"},
        {"..", rule::value, false, 0, "'..'"},
        // A library directory is ASCII from a smaller set.
        {"/srv/t\xc3\xb8lvane", rule::libdir, false, 6, "above 127"},
        {"/srv/a,b", rule::libdir, false, 6, "-Wl,"},
        {"/srv/a:b", rule::libdir, false, 6, "run-time path"},
        {"/srv/a%b", rule::libdir, false, 6, "syntax"},
        // Bytes that are not UTF-8, and characters that readers strip or split at.
        {"/t\xc3l", rule::value, false, 2, "not UTF-8"},
        {"/x\xc0\xafy", rule::value, false, 2, "not UTF-8"},
        {"/g\xed\xa0\x80", rule::value, false, 2, "not UTF-8"},
        {"/g\xf4\x90\x80\x80", rule::value, false, 2, "not UTF-8"},
        // Every byte after the first of a sequence lies in 0x80-0xbf, whichever its place.
        {"/a\xe2\x80\xc0", rule::value, false, 2, "not UTF-8"},
        {"/a\xe2\x80\x2f", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\xc0\x80", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\x98\xc0", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\x98\x2f", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\x98\xbf", rule::value, true, 0, nullptr},
        {"/a\xe2\x82\xbf", rule::value, true, 0, nullptr},
        {"/a\xc2\xa0", rule::value, false, 2, "Unicode white space"},
        {"/a\xc2\x85", rule::value, false, 2, "Unicode white space"},
        {"/a\xc2\x9b", rule::value, false, 2, "C1 control"},
        {"/a\xe2\x80\xa8", rule::value, false, 2, "Unicode white space"},
        {"/a\xe2\x80\x8a", rule::value, false, 2, "Unicode white space"},
        {"/a\xe3\x80\x80", rule::value, false, 2, "Unicode white space"},
        {"\xef\xbb\xbf/a", rule::value, false, 0, "byte order mark"},
        // U+200B, a zero-width space, is not white space to any reader, and stays.
        {"/a\xe2\x80\x8b", rule::value, true, 0, nullptr},
    };
    for (const rule_case &c : cases) {
        tolvane::refusal r = check_value(c.text.data(), c.text.size(), c.which);
        EXPECT_EQ(r.why == nullptr, c.accepted) << c.text << ": " << (r.why ? r.why : "");
        if (!c.accepted && r.why != nullptr) {
            EXPECT_EQ(r.at, c.at) << c.text;
            EXPECT_NE(std::string(r.why).find(c.why), std::string::npos)
                << c.text << ": " << r.why;
        }
    }
}

TEST(ValueRule, RefusesAPathLongerThanLinuxOpens)
{
    std::string longest = "/" + std::string(4094, 'a');
    EXPECT_EQ(check_value(longest.data(), longest.size(), rule::value).why, nullptr);
    longest += "a";
    tolvane::refusal r = check_value(longest.data(), longest.size(), rule::value);
    ASSERT_NE(r.why, nullptr);
    EXPECT_EQ(r.at, longest.size());
}

} // namespace
