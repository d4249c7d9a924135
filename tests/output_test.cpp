// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "layout.h"
#include "run_tool.h"
#include "settings.h"

namespace {

const std::string version_line = std::string(tolvane::version) + "\n";
const std::string ldflags_line =
    "-L" + reported(tolvane::libdir, tolvane::layout::libdir_in_root) + " -Wl,-rpath -Wl," +
    reported(tolvane::libdir, tolvane::layout::libdir_in_root) + "\n";

struct write_case {
    std::vector<std::string> args;
    std::string accounts;
};

// A build script that reads the answer from a full disk or a closed descriptor must not
// take status 0 for an answer it never got.
TEST(Output, FailedWriteIsAFailure)
{
    std::vector<std::string> many(90000, "--version");
    const write_case cases[] = {
        {{"--version"}, ""},
        {{"--ldflags"}, ""},
        {{"--version=0.1"}, ""},
        {{"--version=99"}, ""},
        {{"--configfiles"}, "account"},
        {{"x", "--help", "--version", ""}, ""},
        {{"--version", "--configfiles", "--ldflags"}, "bigids"},
        {many, ""},
    };
    const struct {
        stdout_to where;
        const char *reason;
    } sinks[] = {
        {stdout_to::dev_full, "No space left on device"},
        // With descriptor 1 closed the account lookup may open its file there; a write
        // to that read-only descriptor fails the same way.
        {stdout_to::closed, "Bad file descriptor"},
    };
    for (const write_case &c : cases) {
        for (const auto &sink : sinks) {
            std::string what = c.args.size() > 4 ? "many arguments" : c.args[0];
            run_result r = run_tool(c.args, c.accounts, sink.where);
            EXPECT_EQ(r.status, 1) << what << " to " << sink.reason;
            EXPECT_EQ(r.err,
                      std::string("Cannot write to standard output: ") + sink.reason + "\n")
                << what;
        }
    }
}

TEST(Output, NothingToWriteNeedsNoStandardOutput)
{
    const std::vector<std::string> cases[] = {{}, {"x"}, {"--help", "", "-v", "--versions"}};
    for (const std::vector<std::string> &args : cases) {
        for (stdout_to where : {stdout_to::dev_full, stdout_to::closed, stdout_to::broken}) {
            run_result r = run_tool(args, "", where);
            EXPECT_EQ(r.status, 0) << args.size() << " arguments";
            EXPECT_EQ(r.err, "");
        }
    }
}

// The missing account is what ended the run, so its line is the only one, even though
// the earlier answer could not be written either.
TEST(Output, LookupFailureKeepsItsOwnLine)
{
    run_result r = run_tool({"--version", "--configfiles"}, "nogroup", stdout_to::dev_full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(tolvane::group_lookup_failure + std::string(": "), 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// A parent that hands over a non-blocking pipe and reads it slowly still gets every
// answer: a full pipe is waited for, not taken for a failure.
TEST(Output, NonBlockingPipeLosesNothing)
{
    std::vector<std::string> args(90000, "--version");
    args.push_back("--ldflags");
    std::string expected;
    for (size_t i = 0; i < 90000; ++i)
        expected += version_line;
    expected += ldflags_line;
    run_result r = run_tool(args, "", stdout_to::slow_nonblocking);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected) << "answers differ or are out of order";
}

// A reader that went away ends the tool the usual way, by SIGPIPE, as `head` expects.
TEST(Output, ClosedPipeEndsWithSigpipe)
{
    run_result r = run_tool({"--ldflags"}, "", stdout_to::broken);
    EXPECT_EQ(r.signal, SIGPIPE);
    EXPECT_EQ(r.err, "");
}

// Close to the system's 2 MiB limit for all arguments: every answer, in order, nothing
// dropped at a block boundary.
TEST(HostileInput, ManyArgumentsAreAnsweredWholeAndInOrder)
{
    const std::string kinds[] = {"--version", "--version=0.74", "--ldflags", "--junk",
                                 "--version=0.73.2"};
    const std::string answers[] = {version_line, "no\n", ldflags_line, "", "yes\n"};
    std::vector<std::string> args;
    std::string expected;
    for (size_t i = 0; i < 90000; ++i) {
        args.push_back(kinds[i % 5]);
        expected += answers[i % 5];
    }
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected) << "answers differ or are out of order";
}

struct odd_case {
    std::string arg;
    std::string out;
};

TEST(HostileInput, OddArgumentsAreAnsweredOrIgnored)
{
    ASSERT_STREQ(tolvane::version, "0.73.2") << "the table is written for 0.73.2";
    // One argument may be 128 KiB, terminator included.
    const size_t room = 128 * 1024 - 1 - std::string("--version=0.").size();
    const odd_case cases[] = {
        {"--version=0." + std::string(room - 4, '0') + "73.2", "yes\n"},
        {"--version=0." + std::string(room - 2, '0') + "74", "no\n"},
        {"--version=0.1" + std::string(room - 1, '0'), "no\n"},
        {"--version=0.73.2" + std::string(room - 4, '.'), "yes\n"},
        {"--version=" + std::string(room, '9'), "no\n"},
        {"--version=\xff\xfe"
         "0.74",
         "no\n"},
        {"--version=0.73\xc3\x28.2", "yes\n"},
        {"--version=\x80", "yes\n"},
        {"--version\xff", ""},
        {"\xff--version", ""},
        {"--ldflags\x80", ""},
        {"", ""},
        {"--version=\t\r\n0.74", "no\n"},
    };
    std::vector<std::string> args;
    std::string expected;
    for (const odd_case &c : cases) {
        run_result r = run_tool({c.arg});
        EXPECT_EQ(r.out, c.out) << c.arg.substr(0, 40);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        args.push_back(c.arg);
        expected += c.out;
    }
    run_result r = run_tool(args);
    EXPECT_EQ(r.out, expected) << "all at once";
    EXPECT_EQ(r.status, 0);
}

} // namespace
