// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "run_tool.h"

namespace {

// What a process started on the files backend sees of /etc: the fixture as the whole
// account database, and the machine's other entries, its relative links included, as the
// machine has them. It needs a stand-in machine that tests/harness/private_etc.sh makes:
// TOLVANE_TEST_STAND_IN names the folder whose files its /etc links to. A shell takes the
// tool's place for it.
TEST(PrivateEtc, FixtureIsTheWholeDatabaseAndTheRestIsTheMachines)
{
    const char *work = getenv("TOLVANE_TEST_STAND_IN");
    if (work == nullptr || *work == '\0' || !accounts_from_files())
        GTEST_SKIP() << "needs the stand-in machine of tests/harness/private_etc.sh";
    setenv("TOLVANE_TEST_TOOL", "/bin/sh", 1);
    run_result r = run_tool({"-c",
                             "readlink /etc/localtime; cmp /etc/localtime \"$1/zone\" && "
                             "cmp /etc/os-release \"$1/os-release\" && "
                             "cmp /etc/deep/er/link \"$1/deep\" && "
                             "cmp /etc/nsswitch.conf \"$1/nsswitch.expected\" && echo same; "
                             "getent shadow palvern; getent gshadow palvern; "
                             "getent passwd palvern; getent group palvern; echo $?",
                             "sh", work},
                            "noaccount");
    // A later run on the machine's database finds the machine's files again: after the
    // fixture above, and after each fixture whose account file is a folder (a file that
    // cannot be read), which must go as well.
    std::string machine;
    for (const char *fixture : {"", "unreadable_group", "unreadable_passwd"}) {
        if (*fixture != '\0')
            run_tool({"-c", "true"}, fixture);
        run_result m = run_tool({"-c",
                                 "for file in passwd group shadow gshadow nsswitch.conf; do "
                                 "cmp \"/etc/$file\" \"$1/etc/$file\" || exit; done",
                                 "sh", work},
                                "");
        machine += std::string("after ") + fixture + ": " + m.out + m.err +
                   std::to_string(m.status) + "\n";
    }
    unsetenv("TOLVANE_TEST_TOOL");
    EXPECT_EQ(r.out, std::string("..") + work + "/zone\nsame\n2\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(machine, "after : 0\nafter unreadable_group: 0\nafter unreadable_passwd: 0\n");
}

} // namespace
