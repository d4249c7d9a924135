#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Checks that the ordinary-user run (run.sh beside this file) leaves nothing of its
# account behind and gives the account nothing of root's. It runs run.sh on a small tree
# of its own, whose workflows do no more than look around as the account:
#   probe:  none of the account's processes holds a terminal or can open root's side of
#           its output, and what it writes still reaches root's output;
#   linger: leaves a process running, which must fail the run and be killed;
# then ends run.sh by a signal at many moments of its start, useradd's among them. After
# each run, no account tvsuite<pid>, no process of it and no folder of it may be left.
# Run as root, with a terminal or without: run.sh is given a terminal of its own.
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "tests/unprivileged/check.sh: run as root, as run.sh is" >&2
    exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_unprivileged_check_XXXXXXXXXX")
trap 'rm -rf --one-file-system "$scratch"' EXIT
# The account must reach its copy of the tree below TMPDIR, as it does below /tmp.
chmod 0755 "$scratch"
tree="$scratch/tree"
mkdir -p "$tree/tests/unprivileged" "$scratch/tmp"
cp "$here/run.sh" "$tree/tests/unprivileged/run.sh"

cat >"$tree/CMakePresets.json" <<'EOF'
{
  "version": 6,
  "configurePresets": [
    {"name": "probe", "binaryDir": "${sourceDir}/build/probe", "cacheVariables": {"STEP": "probe"}},
    {"name": "linger", "binaryDir": "${sourceDir}/build/linger", "cacheVariables": {"STEP": "linger"}}
  ],
  "workflowPresets": [
    {"name": "probe", "steps": [{"type": "configure", "name": "probe"}]},
    {"name": "linger", "steps": [{"type": "configure", "name": "linger"}]}
  ]
}
EOF
cat >"$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
execute_process(COMMAND sh "${CMAKE_SOURCE_DIR}/${STEP}.sh" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${STEP} failed")
endif()
EOF
# Every process of the account's, cmake and those it started: their standard streams must
# be no terminal, standard input must be empty, and root's end of the output must not
# open for reading.
cat >"$tree/probe.sh" <<'EOF'
me=$(id -u)
bad=0
for entry in /proc/[0-9]*; do
    [ "$(stat -c %u "$entry" 2>/dev/null)" = "$me" ] || continue
    for fd in 0 1 2; do
        target=$(readlink "$entry/fd/$fd" 2>/dev/null) || continue
        case $target in
        /dev/pts/* | /dev/tty* | /dev/console)
            echo "probe: process ${entry#/proc/} has the terminal $target as fd $fd"
            bad=1 ;;
        esac
    done
    # The pipes that the account's own processes make between them are its own; what
    # root hands it by name must not open for reading.
    target=$(readlink "$entry/fd/1" 2>/dev/null) || continue
    case $target in
    pipe:* | socket:* | /dev/null) ;;
    *)
        if (: <"$entry/fd/1") 2>/dev/null; then
            echo "probe: process ${entry#/proc/} can open its output $target for reading"
            bad=1
        fi ;;
    esac
done
if (: </dev/tty) 2>/dev/null; then
    echo "probe: the account opened /dev/tty"
    bad=1
fi
if [ -n "$(head -c 1)" ]; then
    echo "probe: standard input gave something"
    bad=1
fi
[ "$bad" -eq 0 ] && echo "probe: nothing of root's"
exit "$bad"
EOF
cat >"$tree/linger.sh" <<'EOF'
setsid sleep 300 </dev/null >/dev/null 2>&1 &
EOF
chmod -R a+rX "$tree"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# What a run may have left: the account, its processes, its folders.
check_left() {
    what=$1 pid=$2
    if getent passwd "tvsuite$pid" >/dev/null || getent group "tvsuite$pid" >/dev/null; then
        fail "$what: the account tvsuite$pid is still there"
        userdel --remove "tvsuite$pid" 2>/dev/null || true
    fi
    left=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1 | paste -s -d' ' -)
    if [ -n "$left" ]; then
        fail "$what: left $left in its TMPDIR"
        rm -rf --one-file-system "${scratch:?}/tmp/"*
    fi
}
# Runs run.sh WORKFLOW under a terminal of its own (script), as a contributor would from
# theirs; sets status, pid (run.sh's) and the output in $scratch/out.
with_terminal() {
    status=0
    TMPDIR="$scratch/tmp" script -qefc "echo \$\$ >'$scratch/pid'; exec sh '$tree/tests/unprivileged/run.sh' $1" \
        /dev/null </dev/null >"$scratch/out" 2>&1 || status=$?
    pid=$(cat "$scratch/pid")
}

with_terminal probe
if [ "$status" -ne 0 ] || ! grep -q "probe: nothing of root's" "$scratch/out"; then
    fail "the account holds something of root's (status $status): $(cat "$scratch/out")"
fi
check_left probe "$pid"

with_terminal linger
if [ "$status" -eq 0 ] || ! grep -q "left processes of tvsuite$pid running" "$scratch/out"; then
    fail "a workflow that leaves a process running passed (status $status): $(cat "$scratch/out")"
fi
uid=$(sed -n 's/^== the linger workflow as .* (uid \([0-9]*\))$/\1/p' "$scratch/out")
for entry in /proc/[0-9]*; do
    if [ -n "$uid" ] && [ "$(stat -c %u "$entry" 2>/dev/null)" = "$uid" ]; then
        fail "a process of the removed account is still running: $(tr '\0' ' ' <"$entry/cmdline")"
        kill -KILL "${entry#/proc/}" 2>/dev/null || true
    fi
done
check_left linger "$pid"

# A signal at 20 moments of the first 200 ms: before, during and after useradd.
delay=0
while [ "$delay" -lt 200 ]; do
    TMPDIR="$scratch/tmp" sh "$tree/tests/unprivileged/run.sh" probe </dev/null \
        >"$scratch/out" 2>&1 &
    pid=$!
    sleep "$(printf '0.%03d' "$delay")"
    kill -s TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    check_left "TERM after $delay ms" "$pid"
    delay=$((delay + 10))
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "the ordinary-user run: two workflows and 20 signals, nothing of root's given, nothing left"
