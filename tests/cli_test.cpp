// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <grp.h>

#include <string>
#include <vector>

#include "layout.h"
#include "run_tool.h"
#include "settings.h"

namespace {

namespace layout = tolvane::layout;

const std::string version_line = std::string(tolvane::version) + "\n";
const std::string libdir = reported(tolvane::libdir, layout::libdir_in_root);
const std::string ldflags_line = "-L" + libdir + " -Wl,-rpath -Wl," + libdir + "\n";

std::string report(const std::string &uid, const std::string &gid)
{
    const bool conf = layout::confdir_in_root;
    return "userdb=" + reported(tolvane::userdb, conf) +
           "\nauthdaemonrc=" + reported(tolvane::authdaemonrc, conf) +
           "\nauthldaprc=" + reported(tolvane::authldaprc, layout::authldaprc_in_root) +
           "\nauthmysqlrc=" + reported(tolvane::authmysqlrc, conf) +
           "\nauthpgsqlrc=" + reported(tolvane::authpgsqlrc, conf) +
           "\nmailuser=" + tolvane::mailuser + "\nmailgroup=" + tolvane::mailgroup +
           "\nmailuid=" + uid + "\nmailgid=" + gid +
           "\nsbindir=" + reported(tolvane::sbindir, layout::sbindir_in_root) + "\n";
}

// The fixtures name the account "palvern"; a build for another account is tested by the
// settings tests instead.
bool default_account()
{
    return std::string(tolvane::mailuser) == "palvern" &&
           std::string(tolvane::mailgroup) == "palvern";
}

std::string describe(const std::vector<std::string> &args)
{
    std::string s;
    for (const std::string &a : args)
        s += " '" + a + "'";
    return s.empty() ? "(no arguments)" : s;
}

struct driver_case {
    std::vector<std::string> args;
    std::string out;
};

// Every argument is answered in its turn, as often as it is given; anything that is not
// exactly an option is passed over without a word.
TEST(Driver, AnswersInOrderAndIgnoresTheRest)
{
    const driver_case cases[] = {
        {{}, ""},
        {{"--version"}, version_line},
        {{"--ldflags"}, ldflags_line},
        {{"--ldflags", "--version"}, ldflags_line + version_line},
        {{"--version", "--ldflags"}, version_line + ldflags_line},
        {{"--version", "--version"}, version_line + version_line},
        {{"--version="}, "yes\n"},
        {{"--version=0.74"}, "no\n"},
        {{"--version=0.70", "--version", "--version=99"}, "yes\n" + version_line + "no\n"},
        {{"--help", "-v", "--VERSION", "--ldflags=x", "--configfiles2", "", "--versio",
          "--version0", "-version", "--", "-", "--ldflag", "--LDFLAGS", " --version",
          "--version ", "--configfile"},
         ""},
        {{"x", "--ldflags", "--help", "", "--version", "--configfiles=1", "--version=0"},
         ldflags_line + version_line + "yes\n"},
    };
    for (const driver_case &c : cases) {
        run_result r = run_tool(c.args);
        EXPECT_EQ(r.out, c.out) << describe(c.args);
        EXPECT_EQ(r.err, "") << describe(c.args);
        EXPECT_EQ(r.status, 0) << describe(c.args);
    }
}

struct report_case {
    std::string accounts;
    std::string uid;
    std::string gid;
};

TEST(Report, ReportsTheGroupsIdNotTheUsersPrimaryGroup)
{
    if (!default_account())
        GTEST_SKIP() << "fixtures are for the account palvern";
    // In "account" the user's primary group is 100, the group palvern is 2042; in
    // "bigids" both ids are above 2^31 and must not come out negative. The others hold
    // the edges of the digits: 0 (root's ids, which still need a digit), 1, 10, 65534
    // (nobody's) and 4294967294, the highest id that is not (uid_t)-1; the user's primary
    // group differs from the group's id in each, so the two cannot be mixed up.
    const report_case cases[] = {
        {"account", "1042", "2042"},    {"bigids", "3000000000", "4294967294"},
        {"zeroids", "0", "0"},          {"edgeids", "1", "65534"},
        {"maxids", "4294967294", "10"},
    };
    for (const report_case &c : cases) {
        std::string expected = report(c.uid, c.gid);
        run_result r = run_tool({"--configfiles"}, c.accounts);
        EXPECT_EQ(r.out, expected) << c.accounts;
        EXPECT_EQ(r.err, "") << c.accounts;
        EXPECT_EQ(r.status, 0) << c.accounts;

        r = run_tool({"--version", "--configfiles", "--configfiles", "--ldflags"}, c.accounts);
        EXPECT_EQ(r.out, version_line + expected + expected + ldflags_line) << c.accounts;
        EXPECT_EQ(r.status, 0) << c.accounts;
    }
}

// nss_wrapper tells of a file it cannot read on standard error itself; those lines are
// not the tool's.
std::string without_nss_wrapper_lines(const std::string &err)
{
    std::string kept;
    for (size_t at = 0; at < err.size();) {
        size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(at, 11, "NWRAP_ERROR") != 0)
            kept += err.substr(at, end - at);
        at = end;
    }
    return kept;
}

struct failure_case {
    std::string accounts;
    std::vector<std::string> args;
    std::string out;
    std::string message;
};

// A missing account ends the run at once with one line on standard error and status 1;
// what earlier arguments answered still comes out, later arguments are not looked at.
// nss_wrapper sets errno to ENOENT after a miss, which must still read as a missing
// account; a database that cannot be read keeps the system's reason.
TEST(Report, MissingAccountEndsTheRun)
{
    if (!default_account())
        GTEST_SKIP() << "fixtures are for the account palvern";
    const std::string group = "Cannot obtain information for groupid palvern: ";
    const std::string user = "Cannot obtain information for user palvern: ";
    const failure_case cases[] = {
        {"nogroup", {"--configfiles"}, "", group + "No such group"},
        {"nouser", {"--configfiles"}, "", user + "No such user"},
        {"noaccount", {"--configfiles"}, "", group + "No such group"},
        {"nogroup", {"--version", "--configfiles"}, version_line, group + "No such group"},
        {"nogroup", {"--configfiles", "--version"}, "", group + "No such group"},
        {"nouser",
         {"--ldflags", "--version=1", "--configfiles", "--version", "--configfiles"},
         ldflags_line + "no\n",
         user + "No such user"},
        {"unreadable_group",
         {"--version", "--configfiles"},
         version_line,
         group + "Is a directory"},
        {"unreadable_passwd", {"--configfiles"}, "", user + "Is a directory"},
    };
    for (const failure_case &c : cases) {
        // A folder cannot be bound over a file, so the real files cannot be made unreadable
        // this way; nss_wrapper covers those rows.
        if (accounts_from_files() && c.accounts.rfind("unreadable", 0) == 0)
            continue;
        std::string what = c.accounts + describe(c.args);
        run_result r = run_tool(c.args, c.accounts);
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(without_nss_wrapper_lines(r.err), c.message + "\n") << what << ": " << r.err;
    }
}

// The system's own database has no such account, and its lookup leaves errno alone: the
// reason must then say what happened rather than the "Success" of errno 0.
TEST(Report, MissingGroupInTheSystemDatabaseSaysSo)
{
    if (getgrnam(tolvane::mailgroup) != nullptr)
        GTEST_SKIP() << "this machine has a group " << tolvane::mailgroup;
    run_result r = run_tool({"--version", "--configfiles", "--version"});
    EXPECT_EQ(r.out, version_line);
    EXPECT_EQ(r.err, std::string("Cannot obtain information for groupid ") +
                         tolvane::mailgroup + ": No such group\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
