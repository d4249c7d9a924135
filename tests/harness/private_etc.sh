#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Run by private_etc.cmake in a mount namespace of its own, where STAND_IN, a folder of
# the test's, is bound over /etc as the machine's own /etc; the real one is never
# touched. Checks what a command started through ACCOUNT_FILES on the fixture noaccount
# sees there, and what the GoogleTest program's runs on the files backend see, and that
# the script's inner step run by hand changes nothing. Says FAIL for each fault.
#
#   sh private_etc.sh STAND_IN ACCOUNT_FILES FIXTURES TOOL TESTS_PROGRAM WORK
set -eu
stand_in=$1
account_files=$2
fixtures=$3
tool=$4
tests_program=$5
work=$6

mount --make-rprivate /
mount --bind "$stand_in" /etc

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The second source is there to answer, where the C library can load nss-systemd: in the
# stand-in machine itself, palvern is found. Where it cannot, the nsswitch.conf that the
# lookups read below still shows whether they would ask it.
if getent passwd palvern >/dev/null; then
    echo "the stand-in machine's userdb answers for palvern"
else
    echo "nss-systemd is not there to answer for palvern; the private nsswitch.conf is read instead"
fi

# Through the script, the tool finds no palvern, whose group it asks for first; the
# lookups see the files alone; and the links read as on the machine.
# shellcheck disable=SC2016 # expanded by the shell inside
sh "$account_files" "$fixtures/noaccount" sh -c '
    status=0
    "$2" --configfiles >"$1/tool.out" 2>"$1/tool.err" || status=$?
    echo "$status" >"$1/tool.status"
    cp /etc/nsswitch.conf "$1/nsswitch"
    getent shadow palvern >"$1/shadow" || true
    getent gshadow palvern >>"$1/shadow" || true
    readlink /etc/localtime >"$1/localtime.link"
    for file in localtime os-release deep/er/link mtab; do
        cat "/etc/$file" >"$1/read.$(echo "$file" | tr / _)" || true
    done' sh "$work" "$tool"
if [ "$(cat "$work/tool.status")" != 1 ] ||
    [ "$(cat "$work/tool.err")" != "Cannot obtain information for groupid palvern: No such group" ]; then
    fail "the tool through account_files.sh found palvern, which the fixture lacks (status $(cat "$work/tool.status")): $(cat "$work/tool.out" "$work/tool.err")"
fi
cmp -s "$work/nsswitch" "$work/nsswitch.expected" ||
    fail "nsswitch.conf inside account_files.sh is not the machine's with the account files alone: $(cat "$work/nsswitch")"
[ ! -s "$work/shadow" ] || fail "the machine's shadow files answer inside account_files.sh: $(cat "$work/shadow")"
[ "$(cat "$work/localtime.link")" = "..$work/zone" ] ||
    fail "/etc/localtime inside account_files.sh links elsewhere: $(cat "$work/localtime.link")"
for case in "localtime|zone" "os-release|os-release" "deep_er_link|deep"; do
    read=${case%|*}
    expected=${case#*|}
    cmp -s "$work/read.$read" "$work/$expected" ||
        fail "/etc/$read inside account_files.sh does not read as on the machine: $(cat "$work/read.$read")"
done
grep -q ' / ' "$work/read.mtab" || fail "/etc/mtab inside account_files.sh is no mount table"

# The test program on the files backend: the Report suite, whose missing accounts the
# second source would answer for, and the look at /etc from inside.
status=0
TOLVANE_TEST_ACCOUNTS=files TOLVANE_TEST_STAND_IN=$work "$tests_program" \
    --gtest_filter='Report.*:PrivateEtc.*' >"$work/gtest.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the test program on the files backend (status $status): $(cat "$work/gtest.out")"
grep -q '^\[       OK \] PrivateEtc\.' "$work/gtest.out" ||
    fail "the test program did not look at its private /etc: $(cat "$work/gtest.out")"

# The inner step, run by hand in this namespace, which stands for the machine's: it says
# why in one line and fails, runs nothing, and leaves /etc as it was.
what="account_files.sh --inside run by hand"
cat /proc/self/mountinfo >"$work/mounts.before"
status=0
# shellcheck disable=SC2016 # expanded by the shell inside
sh "$account_files" --inside "$fixtures/account" sh -c ': >"$1/ran"' sh "$work" \
    >"$work/inside.out" 2>"$work/inside.err" || status=$?
[ "$status" -ne 0 ] || fail "$what: status 0"
[ ! -e "$work/ran" ] || fail "$what: ran the command"
if [ "$(wc -l <"$work/inside.err")" -ne 1 ] || ! grep -q -- '--inside' "$work/inside.err"; then
    fail "$what: no single line saying why: $(cat "$work/inside.out" "$work/inside.err")"
fi
cat /proc/self/mountinfo >"$work/mounts.after"
if ! cmp -s /etc/nsswitch.conf "$stand_in/nsswitch.conf" || ! cmp -s "$work/mounts.before" "$work/mounts.after"; then
    fail "$what: changed this namespace's /etc"
fi
# Nor where it shares PID 1's namespace, which is the machine's, though its parent's is
# another: in a PID namespace of this test's, entered from a mount namespace below it.
rm -f "$work/ran"
status=0
# shellcheck disable=SC2016 # expanded by the shells inside
unshare --pid --fork --mount-proc sh -c '
    unshare --mount sh -c "nsenter --mount=/proc/1/ns/mnt sh \"\$@\"; exit \$?" sh "$@"' sh \
    "$account_files" --inside "$fixtures/account" sh -c ': >"$1/ran"' sh "$work" \
    >"$work/inside.out" 2>&1 || status=$?
if [ "$status" -eq 0 ] || [ -e "$work/ran" ]; then
    fail "$what in the namespace of PID 1: ran (status $status): $(cat "$work/inside.out")"
fi
# In a namespace of its own, whose parent is in this one, as the outer step starts it,
# it runs.
status=0
# shellcheck disable=SC2016 # expanded by the shell inside
unshare --mount sh "$account_files" --inside "$fixtures/account" sh -c ': >"$1/ran"' sh "$work" \
    >"$work/inside.out" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ ! -e "$work/ran" ]; then
    fail "$what in a namespace of its own: did not run (status $status): $(cat "$work/inside.out")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "the private /etc: the fixture alone answers, the machine's links read as there, the inner step stays in its own namespace"
