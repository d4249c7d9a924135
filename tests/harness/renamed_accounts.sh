#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Run by renamed_accounts.cmake in a mount namespace of its own, where STAND_IN, a folder
# of the test's, is bound over /etc as the machine's own /etc; the real one is never
# touched. Renames new account files over the stand-in's, as useradd and userdel do, while
# tools run on the fixture "account" in namespaces of their own below this one, and
# writes what they saw into WORK:
#   script.out, script.status   a tool started through tests/account_files.sh after the
#                               rename, in a namespace that was ready before it
#   gtest.out, gtest.status     the Report suite on the files backend, repeated, with
#                               renames going on throughout
#   renames                     how many times the files were renamed during the suite
#
#   sh renamed_accounts.sh STAND_IN ACCOUNT_FILES FIXTURES TOOL TESTS_PROGRAM WORK
set -eu
stand_in=$1
account_files=$2
fixtures=$3
tool=$4
tests_program=$5
work=$6

mount --make-rprivate /
mount --bind "$stand_in" /etc

# The machine's database replaced as useradd replaces it: a new file renamed over each.
replace_accounts() {
    printf 'root:x:0:0:root:/root:/bin/sh\n' >/etc/passwd+
    mv /etc/passwd+ /etc/passwd
    printf 'root:x:0:\n' >/etc/group+
    mv /etc/group+ /etc/group
}

# The scripts' way: the fixture is in place in the tool's namespace before the rename,
# and the tool starts after it.
sh "$account_files" "$fixtures/account" sh -c '
    : >"$1/bound"
    while [ ! -e "$1/renamed" ]; do sleep 0.01; done
    exec "$2" --configfiles' sh "$work" "$tool" >"$work/script.out" 2>&1 &
tool_pid=$!
while [ ! -e "$work/bound" ] && kill -0 "$tool_pid" 2>/dev/null; do
    sleep 0.01
done
replace_accounts
: >"$work/renamed"
status=0
wait "$tool_pid" || status=$?
echo "$status" >"$work/script.status"

# The test program's way: it makes its namespace once and runs the tool many times in
# it, while the files are renamed again and again from here.
(
    renames=0
    while [ ! -e "$work/done" ]; do
        replace_accounts
        renames=$((renames + 1))
        if [ "$renames" -eq 1 ]; then
            : >"$work/renaming"
        fi
    done
    echo "$renames" >"$work/renames"
) &
renamer_pid=$!
while [ ! -e "$work/renaming" ] && kill -0 "$renamer_pid" 2>/dev/null; do
    sleep 0.01
done
status=0
TOLVANE_TEST_ACCOUNTS=files "$tests_program" --gtest_filter='Report.*' --gtest_repeat=20 \
    >"$work/gtest.out" 2>&1 || status=$?
echo "$status" >"$work/gtest.status"
: >"$work/done"
wait "$renamer_pid"
