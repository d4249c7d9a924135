#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs COMMAND where the machine has NEED, and otherwise says in one line on standard
# error what is missing and ends with status 77, which ctest shows as a skipped test
# (SKIP_RETURN_CODE), so that a builder without it (a package build as an ordinary user
# where user namespaces are turned off, a chroot) passes the rest of the suite. Without
# COMMAND, only the status. NEED is the label of tests/labels.cmake that names it:
#
#   root-or-userns  a private mount namespace: root, or an unprivileged user namespace
#   valgrind        valgrind on PATH
#   qemu            qemu-aarch64 on PATH
#   clang           clang++ on PATH
#
#   sh tests/need.sh NEED [COMMAND [ARGUMENT...]]
#
# TOLVANE_TEST_MISSING, a comma-separated list of needs, makes those missing, so that
# the harness can show the skip path on a machine that has them. tests/run.sh reads the
# line ("tolvane-test skipped: needs NEED: ...") and asks this script again whether the
# machine has the need after all.
set -eu

if [ "$#" -lt 1 ]; then
    echo "usage: sh $0 NEED [COMMAND [ARGUMENT...]]" >&2
    exit 2
fi
need=$1
shift

missing() {
    echo "tolvane-test skipped: needs $need: $1" >&2
    exit 77
}

# The first line of what a probe said, for the one line of the skip.
first_line() {
    printf '%s\n' "$1" | sed -n '1p'
}

case ",${TOLVANE_TEST_MISSING:-}," in
    *",$need,"*) missing "made missing by TOLVANE_TEST_MISSING" ;;
esac

case $need in
    root-or-userns)
        # As tests/account_files.sh and the test program make it.
        why="run as root, or allow unprivileged user namespaces"
        if [ "$(id -u)" -eq 0 ]; then
            said=$(unshare --mount true 2>&1) ||
                missing "no private mount namespace ($(first_line "$said")): $why"
        else
            said=$(unshare --map-root-user --mount true 2>&1) ||
                missing "no private mount namespace ($(first_line "$said")): $why"
        fi
        ;;
    valgrind | clang | qemu)
        case $need in
            valgrind) program=valgrind ;;
            clang) program=clang++ ;;
            qemu) program=qemu-aarch64 ;;
        esac
        if ! command -v "$program" >/dev/null 2>&1; then
            missing "$program is not on PATH"
        fi
        ;;
    *)
        echo "$0: unknown need '$need'" >&2
        exit 2
        ;;
esac

if [ "$#" -gt 0 ]; then
    exec "$@"
fi
