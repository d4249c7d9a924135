// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <string>

#include "settings.h"
#include "version_check.h"

namespace {

struct requirement_case {
    const char *required;
    bool met;
};

// Against the installed 0.73.2. Components compare by their full numeric value, however
// many digits they have, and a component one side lacks counts as zero.
constexpr requirement_case requirement_cases[] = {
    {"", true},
    {"0.73.2", true},
    {"0.73", true},
    {"0", true},
    {"0.72.99", true},
    {"0.8", true},
    {"0.073.2", true},
    {"0.73.3", false},
    {"0.73.10", false},
    {"0.74", false},
    {"1", false},
    {"0.73.2rc1", false}, // the third component reads as 21
    {"v0.73", true},
    {"0..73", true},
    {".5", true},
    {"x", true},
    {"0.73.", true},
    {"...", true},
    // Digits beyond 32 or 64 bits keep their value: nothing wraps round to 73.
    {"0.4294967369", false},
    {"0.4294967296", false},
    {"0.18446744073709551689", false},
    {"0.18446744073709551616", false},
    {"0.00000000000000000000073.2", true},
    {"0.0000000000000000000007x3.2", true},
    {"00000000000000000000001", false},
    // A longer requirement is met only when what it adds is zero.
    {"0.73.2.1", false},
    {"0.73.2.0", true},
    {"0.73.2.0.0", true},
    {"0.73.2.x", true},
    {"0.73.2.0.0.7", false},
    {"0.73.2.00000000000000000000", true},
};

TEST(VersionAtLeast, AnswersEachRequirement)
{
    ASSERT_STREQ(tolvane::version, "0.73.2") << "the table is written for 0.73.2";
    for (const requirement_case &c : requirement_cases)
        EXPECT_EQ(tolvane::version_at_least(c.required), c.met) << "required: " << c.required;
}

// A requirement as long as one argument may be (128 KiB) still compares by value.
TEST(VersionAtLeast, AnswersRequirementsAsLongAsAnArgument)
{
    ASSERT_STREQ(tolvane::version, "0.73.2");
    const std::string zeros(128 * 1024 - 16, '0');
    EXPECT_TRUE(tolvane::version_at_least(("0." + zeros + "73.2").c_str()));
    EXPECT_FALSE(tolvane::version_at_least(("0." + zeros + "74").c_str()));
    EXPECT_FALSE(tolvane::version_at_least(("0.1" + zeros).c_str()));
    EXPECT_TRUE(tolvane::version_at_least(("0.73.2." + zeros).c_str()));
    std::string dots(128 * 1024, '.');
    EXPECT_TRUE(tolvane::version_at_least(dots.c_str()));
    EXPECT_TRUE(tolvane::version_at_least(("0.73.2" + dots).c_str()));
    EXPECT_FALSE(tolvane::version_at_least(("0.73.2" + dots + "1").c_str()));
}

struct order_case {
    const char *a;
    const char *b;
    int order; // the sign of a compared with b
};

// One case per line, as a table is read.
// clang-format off
constexpr order_case order_cases[] = {
    {"1.2", "1.10", -1},
    {"1.2", "1.2.0", 0},
    {"1.2", "1.2.0.1", -1},
    {"010", "10", 0},
    {"1a0", "10", 0}, // other bytes are passed over
    {"", "0.0", 0},
    {"99999999999999999999", "100000000000000000000", -1},
    {"4294967296", "0", 1},
    {"1.99999999999999999999999", "1.99999999999999999999998", 1},
    {"2", "1.99999", 1},
};
// clang-format on

int sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareVersions, OrdersBothWays)
{
    for (const order_case &c : order_cases) {
        EXPECT_EQ(sign(tolvane::compare_versions(c.a, c.b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(tolvane::compare_versions(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(NextComponent, StopsAtTheDotAndStaysAtTheEnd)
{
    const char *text = "12.x.";
    const char *cursor = text;
    tolvane::component c = tolvane::next_component(cursor);
    EXPECT_EQ(std::string(c.begin, c.end), "12");
    c = tolvane::next_component(cursor);
    EXPECT_EQ(std::string(c.begin, c.end), "x");
    EXPECT_EQ(cursor, text + 5);
    c = tolvane::next_component(cursor);
    EXPECT_EQ(c.begin, c.end);
    EXPECT_EQ(cursor, text + 5);
}

} // namespace
