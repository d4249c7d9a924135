#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Removes the run's test root when the ctest that made it has ended without removing it:
# a run stopped by a signal (Ctrl-C, a time limit, a nested suite's ctest ended with its
# test) never runs test_root_remove. tests/root/make.cmake starts it, and
# tests/root/remove.cmake stops it before it removes the root itself.
#
#   sh tests/root/guard.sh start ROOT PIDFILE   (from make.cmake, whose parent is ctest)
#   sh tests/root/guard.sh stop ROOT PIDFILE    (from remove.cmake)
#
# The guard runs in a session of its own, so that the signal that stops the run's process
# group does not stop it too. Once ctest has gone, it waits until no process works in a
# folder below the root (a test that ctest left running), then removes the root.
set -u

# The start time of process $1, in clock ticks since boot, or nothing once it is gone: a
# process id of the past may name a new process.
started() {
    sed -n 's/^.*) [^ ]* \([^ ]* \)\{18\}\([0-9]*\) .*$/\2/p' "/proc/$1/stat" 2>/dev/null
}

# Whether a process has its working folder at or below the root.
worked_in() {
    for cwd in /proc/[0-9]*/cwd; do
        case $(readlink "$cwd" 2>/dev/null) in
            "$root" | "$root"/*) return 0 ;;
        esac
    done
    return 1
}

# Sleeps a second, but ends at once when stopped.
nap() {
    sleep 1 &
    napping=$!
    wait "$napping"
}

mode=$1
root=$2
pidfile=$3
case $mode in
    start)
        # This script's parent is make.cmake's cmake, whose parent is ctest.
        ctest=$(sed -n 's/^.*) [^ ]* \([0-9]*\) .*$/\1/p' "/proc/$PPID/stat")
        since=$(started "$ctest")
        if [ -z "$ctest" ] || [ -z "$since" ]; then
            echo "$0: cannot find the ctest that runs the tests" >&2
            exit 1
        fi
        setsid sh "$0" watch "$root" "$pidfile" "$ctest" "$since" </dev/null >/dev/null 2>&1 &
        echo "$!" >"$pidfile"
        ;;
    watch)
        ctest=$4
        since=$5
        napping=""
        trap 'if [ -n "$napping" ]; then kill "$napping" 2>/dev/null; fi; exit 0' TERM
        while [ -d "$root" ] && [ "$(started "$ctest")" = "$since" ]; do
            nap
        done
        while [ -d "$root" ] && worked_in; do
            nap
        done
        rm -rf -- "$root"
        rm -f -- "$pidfile"
        ;;
    stop)
        if [ ! -f "$pidfile" ]; then
            exit 0
        fi
        guard=$(cat "$pidfile")
        # Only the guard of this root: its command line names the root.
        case $(tr '\0' ' ' <"/proc/$guard/cmdline" 2>/dev/null) in
            *" watch $root $pidfile "*)
                kill "$guard" 2>/dev/null
                while [ -d "/proc/$guard" ] && [ "$(tr '\0' ' ' <"/proc/$guard/cmdline" 2>/dev/null)" != "" ]; do
                    sleep 1
                done
                ;;
        esac
        rm -f -- "$pidfile"
        ;;
    *)
        echo "usage: sh $0 start|stop ROOT PIDFILE" >&2
        exit 2
        ;;
esac
