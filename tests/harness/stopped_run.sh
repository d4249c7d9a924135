#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# A ctest run stopped by a signal leaves nothing in TMPDIR: its test root's guard
# (tests/root/guard.sh) removes the root once ctest has gone, after the last process that
# works below it. A run of the test root's fixtures around a long test, in WORK/tree with
# WORK/tmp as TMPDIR, is stopped in three ways while the long test runs: SIGHUP and
# SIGTERM to its process group (a closed terminal, a time limit), and SIGKILL to ctest
# alone, whose long test then runs on in the root for a few seconds. (Not SIGINT, as
# Ctrl-C sends it: ctest started in the background of a script ignores it, as POSIX has
# it, and no script can undo that; the guard sees ctest end by any signal alike.)
#
#   sh stopped_run.sh SOURCE_DIR WORK_DIR CTEST CMAKE
set -eu
source=$1
work=$2
ctest=$3
cmake=$4
tmp=$work/tmp
tree=$work/tree
failed=0

# Waits up to a minute for the file $1 to exist (to be gone with "!"), a second at a time.
await() {
    tries=0
    while [ "$tries" -lt 60 ]; do
        if [ "$1" = "!" ]; then
            [ -e "$2" ] || return 0
        elif [ -e "$1" ]; then
            return 0
        fi
        sleep 1
        tries=$((tries + 1))
    done
    return 1
}

# Runs the tree's tests, stops the run with signal $1 sent to $2 (group or ctest) once
# the long test, which runs for $3 seconds, has started, and checks what is left.
stop_run() {
    rm -rf "$tree" "$tmp"
    mkdir -p "$tree" "$tmp"
    cat >"$tree/CTestTestfile.cmake" <<TESTS
add_test(test_root_make "$cmake" "-DROOT_FILE=$tree/root.txt" -P "$source/tests/root/make.cmake")
set_tests_properties(test_root_make PROPERTIES FIXTURES_SETUP test_root)
add_test(long sh -c [==[cd "\$(cat "\$1")" && mkdir work && cd work && : >"\$2" && exec sleep "\$3"]==] sh "$tree/root.txt" "$tree/started" "$3")
set_tests_properties(long PROPERTIES FIXTURES_REQUIRED test_root)
add_test(test_root_remove "$cmake" "-DROOT_FILE=$tree/root.txt" -P "$source/tests/root/remove.cmake")
set_tests_properties(test_root_remove PROPERTIES FIXTURES_CLEANUP test_root)
TESTS
    TMPDIR=$tmp setsid "$ctest" --test-dir "$tree" >"$work/ctest.out" 2>&1 &
    run=$!
    if ! await "$tree/started"; then
        echo "the long test did not start:" >&2
        cat "$work/ctest.out" >&2
        kill -s KILL -- "-$run" 2>/dev/null || :
        failed=1
        return
    fi
    root=$(cat "$tree/root.txt")
    if [ "$2" = group ]; then
        kill -s "$1" -- "-$run"
    else
        kill -s "$1" "$run"
    fi
    wait "$run" || :
    case $root in
        "$tmp"/tolvane_*) ;;
        *)
            echo "the test root is not in this test's TMPDIR: $root" >&2
            failed=1
            ;;
    esac
    # The guard removes its pid file last.
    if ! await ! "$tree/root.txt.guard" || [ -n "$(ls -A "$tmp")" ]; then
        echo "after SIG$1 to the $2, TMPDIR holds: $(ls -A "$tmp")" >&2
        cat "$work/ctest.out" >&2
        failed=1
    fi
}

stop_run HUP group 60
stop_run TERM group 60
stop_run KILL ctest 5
rm -rf "$tmp"
exit "$failed"
