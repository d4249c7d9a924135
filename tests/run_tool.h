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
// them; with TOLVANE_TEST_ACCOUNTS=files they are bound over /etc/passwd and /etc/group in
// a private mount namespace, so that the C library's own files backend reads them (any C
// library, not only glibc). TOLVANE_TEST_TOOL names another build of the tool to run.
run_result run_tool(const std::vector<std::string> &args, const std::string &accounts = "",
                    stdout_to where = stdout_to::pipe);

// Whether the fixtures are bound over the real account files rather than served by
// nss_wrapper.
bool accounts_from_files();

// The fixture's path, for messages.
std::string fixture_dir(const std::string &accounts);
