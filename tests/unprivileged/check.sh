#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Checks that the ordinary-user run (run.sh beside this file) leaves nothing of its
# account behind and gives the account nothing of root's. It runs run.sh on a small tree
# of its own, a git worktree where git is there, whose workflows do no more than look
# around as the account:
#   probe:  none of the account's processes holds a terminal or can open root's side of
#           its output, what it writes still reaches root's output, and its copy of the
#           tree holds no .git that it cannot use;
#   linger: leaves a process running, which must fail the run and be killed;
#   hide:   leaves only a process of the account's real uid that is non-dumpable and
#           root's by its effective uid (su, waiting for a password), whose /proc entry is
#           root's: the same;
#   slow:   starts such a process, records its uid and sleeps, so that a signal finds it
#           running;
# then ends run.sh by a signal at many moments of its start, useradd's among them, while
# the workflow's first process is still root's (setpriv made slow to start it), and while
# the workflow runs. After each run, no account tvsuite<pid>, no process of its uid and no
# folder of it may be left, and run.sh must have ended within a minute of the signal.
# Run as root, with a terminal or without: run.sh is given a terminal of its own.
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "tests/unprivileged/check.sh: run as root, as run.sh is" >&2
    exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/releases/mounts.sh
. "$here/../releases/mounts.sh"
folder_owner=tests/unprivileged/check.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_unprivileged_check_XXXXXXXXXX")
# A run.sh still running when this script ends is ended by TERM, which it answers by
# removing its account and folder, and waited for, before the folder goes.
running=""
check_stop() {
    if [ -n "$running" ]; then
        kill -s TERM "$running" 2>/dev/null || true
        wait "$running" 2>/dev/null || true
        running=""
    fi
}
folder_remove_at_exit "$scratch" check_stop
scratch=$folder_at_exit
# The account must reach its copy of the tree below TMPDIR, as it does below /tmp.
chmod 0755 "$scratch"
tree="$scratch/tree"
mkdir -p "$tree/tests/unprivileged" "$tree/tests/releases" "$scratch/tmp"
cp "$here/run.sh" "$tree/tests/unprivileged/run.sh"
cp "$here/../releases/mounts.sh" "$tree/tests/releases/mounts.sh"
# Where the slow workflow records its uid, whose processes must all be gone afterwards.
report="$scratch/report"
mkdir -m 1777 "$report"

cat >"$tree/CMakePresets.json" <<'EOF'
{
  "version": 6,
  "configurePresets": [
    {"name": "probe", "binaryDir": "${sourceDir}/build/probe", "cacheVariables": {"STEP": "probe"}},
    {"name": "linger", "binaryDir": "${sourceDir}/build/linger", "cacheVariables": {"STEP": "linger"}},
    {"name": "hide", "binaryDir": "${sourceDir}/build/hide", "cacheVariables": {"STEP": "hide"}},
    {"name": "slow", "binaryDir": "${sourceDir}/build/slow", "cacheVariables": {"STEP": "slow"}}
  ],
  "workflowPresets": [
    {"name": "probe", "steps": [{"type": "configure", "name": "probe"}]},
    {"name": "linger", "steps": [{"type": "configure", "name": "linger"}]},
    {"name": "hide", "steps": [{"type": "configure", "name": "hide"}]},
    {"name": "slow", "steps": [{"type": "configure", "name": "slow"}]}
  ]
}
EOF
# The report folder as a CMake bracket argument, which holds any bytes but its closing.
# shellcheck disable=SC2016 # CMake's own variables
{
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(probe NONE)'
    printf 'execute_process(COMMAND sh "${CMAKE_SOURCE_DIR}/${STEP}.sh" [==[%s]==] RESULT_VARIABLE rc)\n' "$report"
    echo 'if(NOT rc EQUAL 0)'
    echo '  message(FATAL_ERROR "${STEP} failed")'
    echo 'endif()'
} >"$tree/CMakeLists.txt"
# Every process of the account's, cmake and those it started: their standard streams must
# be no terminal, standard input must be empty, and root's end of the output must not
# open for reading.
cat >"$tree/probe.sh" <<'EOF'
me=$(id -u)
bad=0
for entry in /proc/[0-9]*; do
    [ "$(sed -n 's/^Uid:[[:space:]]*\([0-9]*\).*/\1/p' "$entry/status" 2>/dev/null)" = "$me" ] || continue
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
# The copy holds a git of its own that the account can use, or none: a worktree's .git
# names folders of root's clone.
copy=$(cd "$(dirname "$0")" && pwd -P)
if [ -e "$copy/.git" ] && [ "$(git -C "$copy" rev-parse --show-toplevel 2>&1)" != "$copy" ]; then
    echo "probe: the copy holds a .git that the account cannot use: $(git -C "$copy" rev-parse --show-toplevel 2>&1)"
    bad=1
fi
[ "$bad" -eq 0 ] && echo "probe: nothing of root's"
exit "$bad"
EOF
cat >"$tree/linger.sh" <<'EOF'
setsid sleep 300 </dev/null >/dev/null 2>&1 &
EOF
# Starts su as the account, waiting on a pipe that it holds open itself for a password
# that never comes: a setuid program, whose effective uid is root's and which is
# therefore non-dumpable, so that its /proc entry and the files in it are root's. Returns
# once it runs so.
cat >"$tree/hidden.sh" <<'EOF'
mkfifo "$TMPDIR/hold"
setsid su root -c true <>"$TMPDIR/hold" >/dev/null 2>&1 &
while kill -s 0 "$!" 2>/dev/null &&
    [ "$(sed -n 's/^Uid:[[:space:]]*[0-9]*[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$!/status")" != 0 ]; do
    sleep 0.05
done
EOF
# Leaves only such a process.
cat >"$tree/hide.sh" <<'EOF'
. "$(dirname "$0")/hidden.sh"
EOF
# Starts such a process, then records its uid in the report folder (its argument) and
# sleeps.
cat >"$tree/slow.sh" <<'EOF'
. "$(dirname "$0")/hidden.sh"
id -u >>"$1/uids"
sleep 300
EOF
# The tree is a git worktree, as a contributor's may be, where git is there: its .git is
# a file naming a folder of root's clone beside it.
if command -v git >/dev/null 2>&1; then
    mv "$tree" "$scratch/clone"
    git -C "$scratch/clone" init -q
    git -C "$scratch/clone" add -A
    git -C "$scratch/clone" -c user.name=check -c user.email=check@localhost \
        -c core.hooksPath=/dev/null -c commit.gpgSign=false commit -q -m tree
    git -C "$scratch/clone" worktree add -q --detach "$tree"
    chmod -R a+rX "$scratch/clone"
fi
chmod -R a+rX "$tree"
# setpriv, slow to start the workflow: a signal then comes while the workflow's first
# process is still root's. It makes CHECK_STARTING when it begins to wait, and then runs
# CHECK_SETPRIV, the real one.
slow_bin="$scratch/slow bin"
mkdir "$slow_bin"
cat >"$slow_bin/setpriv" <<'EOF'
#!/bin/sh
case "$*" in
*cmake*) : >"$CHECK_STARTING"; sleep 5 ;;
esac
exec "$CHECK_SETPRIV" "$@"
EOF
chmod 0755 "$slow_bin/setpriv"
CHECK_STARTING="$report/starting"
CHECK_SETPRIV=$(command -v setpriv)
export CHECK_STARTING CHECK_SETPRIV

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# The processes whose real uid is UID, one a line, found as run.sh finds them.
uid_processes() {
    grep -H '^Uid:' /proc/[0-9]*/status 2>/dev/null | awk -v uid="$1" '
        $2 == uid { sub(/^\/proc\//, ""); sub(/\/.*/, ""); print }'
}
# Fails when a process of the uid UID is left, and kills it.
check_uid() {
    [ -n "$2" ] || return 0
    for process in $(uid_processes "$2"); do
        fail "$1: a process of the removed account's uid $2 is still running: $(tr '\0' ' ' <"/proc/$process/cmdline" 2>/dev/null)"
        kill -s KILL "$process" 2>/dev/null || true
    done
}
# What a run may have left: processes of the uids the slow workflow recorded, the account,
# its folders.
check_left() {
    what=$1 pid=$2
    if [ -f "$report/uids" ]; then
        # One number a line.
        sort -u "$report/uids" >"$scratch/uids"
        while read -r recorded; do
            check_uid "$what" "$recorded"
        done <"$scratch/uids"
        rm -f "$report/uids"
    fi
    rm -f "$report/starting"
    if getent passwd "tvsuite$pid" >/dev/null || getent group "tvsuite$pid" >/dev/null; then
        fail "$what: the account tvsuite$pid is still there"
        userdel --remove "tvsuite$pid" 2>/dev/null || true
        groupdel "tvsuite$pid" 2>/dev/null || true
    fi
    left=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1 | paste -s -d' ' -)
    if [ -n "$left" ]; then
        fail "$what: left $left in its TMPDIR"
        for folder in "$scratch/tmp/"*; do
            folder_remove "$folder" || true
        done
    fi
}
# Waits for run.sh (PID) to end, for a minute at most, and sets status; a run.sh still
# there then is a failure, and is killed.
bounded_wait() {
    tries=0
    while kill -s 0 "$1" 2>/dev/null && [ "$tries" -lt 600 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if kill -s 0 "$1" 2>/dev/null; then
        fail "$2: run.sh had not ended a minute after the signal"
        kill -s KILL "$1" 2>/dev/null || true
    fi
    status=0
    wait "$1" 2>/dev/null || status=$?
    running=""
}
# Runs run.sh WORKFLOW under a terminal of its own (script), as a contributor would from
# theirs; sets status, pid (run.sh's) and the output in $scratch/out. The terminal's
# command reads the paths from its environment, not from its own text.
with_terminal() {
    status=0
    # shellcheck disable=SC2016 # expanded by the shell that script starts
    CHECK_PID="$scratch/pid" CHECK_RUN="$tree/tests/unprivileged/run.sh" TMPDIR="$scratch/tmp" \
        script -qefc 'echo $$ >"$CHECK_PID"; exec sh "$CHECK_RUN" '"$1" \
        /dev/null </dev/null >"$scratch/out" 2>&1 || status=$?
    pid=$(cat "$scratch/pid")
}
# The uid that run.sh's output gives for WORKFLOW's account; the terminal ends its lines
# with a carriage return.
uid_of() {
    tr -d '\r' <"$scratch/out" | sed -n "s/^== the $1 workflow as .* (uid \([0-9]*\))\$/\1/p"
}

with_terminal probe
if [ "$status" -ne 0 ] || ! grep -q "probe: nothing of root's" "$scratch/out"; then
    fail "the account holds something of root's (status $status): $(cat "$scratch/out")"
fi
check_left probe "$pid"
# A worktree whose clone has gone, which git no longer takes for one, is copied without
# git's help: its .git stays behind too.
if [ -d "$scratch/clone" ]; then
    mv "$scratch/clone" "$scratch/clone gone"
    with_terminal probe
    if [ "$status" -ne 0 ] || ! grep -q "probe: nothing of root's" "$scratch/out"; then
        fail "a worktree whose clone has gone (status $status): $(cat "$scratch/out")"
    fi
    check_left "probe of a worktree whose clone has gone" "$pid"
    mv "$scratch/clone gone" "$scratch/clone"
fi
# A git that lists all files but one and then fails, as one that meets a damaged index
# midway would: the run stops before any workflow, with no copy that lacks the file.
if command -v git >/dev/null 2>&1; then
    failing_git="$scratch/failing git"
    mkdir "$failing_git"
    cat >"$failing_git/git" <<'EOF'
#!/bin/sh
case "$*" in
*ls-files*)
    "$CHECK_GIT" "$@" | tr '\0' '\n' | grep -v '^hide\.sh$' | tr '\n' '\0'
    exit 128
    ;;
esac
exec "$CHECK_GIT" "$@"
EOF
    chmod 0755 "$failing_git/git"
    CHECK_GIT=$(command -v git)
    export CHECK_GIT
    saved_path=$PATH
    PATH="$failing_git:$PATH"
    with_terminal probe
    PATH=$saved_path
    if [ "$status" -eq 0 ] || grep -q "probe:" "$scratch/out"; then
        fail "a git that fails while listing the files: the run went on (status $status): $(cat "$scratch/out")"
    fi
    check_left "a git that fails while listing the files" "$pid"
fi

# A process left running fails the run and goes with the account, also one whose /proc
# entry is root's.
for workflow in linger hide; do
    with_terminal "$workflow"
    if [ "$status" -eq 0 ] || ! grep -q "left processes of tvsuite$pid running" "$scratch/out"; then
        fail "$workflow: a workflow that leaves a process running passed, or did not say so (status $status): $(cat "$scratch/out")"
    fi
    workflow_uid=$(uid_of "$workflow")
    [ -n "$workflow_uid" ] || fail "$workflow: run.sh did not say which uid it ran as: $(cat "$scratch/out")"
    check_uid "$workflow" "$workflow_uid"
    check_left "$workflow" "$pid"
done

# Runs run.sh slow in the background with FIRST searched first for programs; sets pid.
slow_start() {
    PATH="$1:$PATH" TMPDIR="$scratch/tmp" sh "$tree/tests/unprivileged/run.sh" slow </dev/null \
        >"$scratch/out" 2>&1 &
    pid=$!
    running=$pid
}
# Waits until FILE exists or run.sh has ended, for a minute at most; fails if it never came.
wait_for() {
    tries=0
    while [ ! -e "$1" ] && kill -s 0 "$pid" 2>/dev/null && [ "$tries" -lt 600 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -e "$1" ] || fail "$2: $1 never came: $(cat "$scratch/out")"
}

# A signal while the workflow's first process is still root's, and one while the workflow
# runs with a non-dumpable process beside it.
for case in "while setpriv starts|$slow_bin|$report/starting" \
    "while the workflow runs|/nonexistent|$report/uids"; do
    what="TERM ${case%%|*}"
    rest=${case#*|}
    slow_start "${rest%|*}"
    wait_for "${rest#*|}" "$what"
    kill -s TERM "$pid" 2>/dev/null || true
    bounded_wait "$pid" "$what"
    [ "$status" -eq 143 ] || fail "$what: status $status, expected 143: $(cat "$scratch/out")"
    check_left "$what" "$pid"
done

# A signal at 20 moments of the first 200 ms: before, during and after useradd.
delay=0
while [ "$delay" -lt 200 ]; do
    slow_start /nonexistent
    sleep "$(printf '0.%03d' "$delay")"
    kill -s TERM "$pid" 2>/dev/null || true
    bounded_wait "$pid" "TERM after $delay ms"
    check_left "TERM after $delay ms" "$pid"
    delay=$((delay + 10))
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "the ordinary-user run: five workflows and 22 signals, nothing of root's given, nothing left"
