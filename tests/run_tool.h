// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <string>
#include <vector>

// Runs the built tool as a separate process, the way a build script does, and collects
// what it wrote and how it ended.

enum class stdout_to {
    pipe,             // captured
    dev_full,         // every write fails with ENOSPC
    closed,           // descriptor 1 is not open at all
    broken,           // a pipe whose reading end is already closed
    slow_nonblocking, // captured through a non-blocking pipe that is read slowly
};

struct run_result {
    std::string out;
    std::string err;
    int status = -1; // exit status, or -1 when a signal ended the process
    int signal = 0;
};

// `accounts` names a folder under tests/fixtures whose passwd and group files stand in
// for the system's database; empty means the real database. By default nss_wrapper serves
// them; with TOLVANE_TEST_ACCOUNTS=files they are copied into a private /etc in a private
// mount namespace, so that the C library's own files backend reads them (any C
// library, not only glibc). TOLVANE_TEST_TOOL names another build of the tool to run.
run_result run_tool(const std::vector<std::string> &args, const std::string &accounts = "",
                    stdout_to where = stdout_to::pipe);

// Whether the fixtures stand in for the real account files rather than being served by
// nss_wrapper.
bool accounts_from_files();

// The fixture's path, for messages.
std::string fixture_dir(const std::string &accounts);

// What the tool under test reports for a path setting: in a relocatable build a path
// below the prefix (IN_ROOT) follows the root of the tree the tool lies in. The build
// tree's tool may lie at a path that no answer could hold (a blank in it), so a
// relocatable build tests a copy of it in a tree of the test's own, made when first needed
// and removed when the test program ends.
std::string reported(const char *value, bool in_root);
