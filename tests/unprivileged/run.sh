#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs the given workflows (ci, cross, ...) once more as an ordinary user, to show that the
# suite needs no root: a throwaway system account (tvsuite<pid>) runs them in a copy of
# this tree that it owns, with its home folder beside the copy, and afterwards its
# processes are killed and waited for and the account, its home and the copy removed,
# whatever the result, also when the script is hung up, interrupted or terminated. A
# workflow that leaves a process of the account's running fails the run.
#
# The account gets nothing of root's: a session of its own with no controlling terminal,
# no standard input, and for its output a pipe that root reads and copies on, so that it
# cannot read or change root's terminal. Run as root, on a machine that allows
# unprivileged user namespaces, as Debian does.
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "tests/unprivileged/run.sh: run as root; it makes the ordinary user it runs as" >&2
    exit 1
fi
if [ "$#" -eq 0 ]; then
    echo "usage: tests/unprivileged/run.sh WORKFLOW..." >&2
    exit 2
fi

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/releases/mounts.sh
. "$source_dir/tests/releases/mounts.sh"
folder_owner=tests/unprivileged/run.sh
user=tvsuite$$
if getent passwd "$user" >/dev/null || getent group "$user" >/dev/null; then
    echo "tests/unprivileged/run.sh: an account or group $user exists already; not touching it" >&2
    exit 1
fi
# From here on the account may exist: cleanup asks the user database, not a flag set
# after useradd, which a signal could come before.
ours=yes
run=""
child=""
reader=""

# The account's processes, by the real uid of each: the owner of a /proc entry is root
# for a process that made itself non-dumpable, and would hide it. grep, unlike awk, goes
# on past a process that ends while it reads.
account_processes() {
    [ -n "${uid:-}" ] || return 0
    grep -H '^Uid:' /proc/[0-9]*/status 2>/dev/null | awk -v uid="$uid" '
        $2 == uid { sub(/^\/proc\//, ""); sub(/\/.*/, ""); print }'
}
# The account's processes but zombies: a zombie runs nothing and holds nothing, and
# waits only for its parent, or for the machine's init when it was a daemon (a gpg-agent
# that a test ended), to collect its status. State comes before Uid in a status file.
account_running() {
    [ -n "${uid:-}" ] || return 0
    grep -H -E '^(State|Uid):' /proc/[0-9]*/status 2>/dev/null | awk -v uid="$uid" '
        { split($1, field, ":"); pid = field[1]; sub(/^\/proc\//, "", pid); sub(/\/.*/, "", pid) }
        field[2] == "State" { state[pid] = $2 }
        field[2] == "Uid" && $2 == uid && state[pid] != "Z" { print pid }'
}

# Kills every process of the account, wherever its process group or session, and waits
# until none is left; says so and fails when some outlive ten seconds.
kill_account() {
    [ -n "${uid:-}" ] || return 0
    tries=0
    while [ -n "$(account_processes)" ]; do
        if [ "$tries" -ge 100 ]; then
            echo "tests/unprivileged/run.sh: processes of $user outlived SIGKILL: $(account_processes | paste -s -d' ' -)" >&2
            return 1
        fi
        # As the account, kill -1 reaches exactly its own processes.
        setpriv --reuid="$uid" --regid="$gid" --clear-groups sh -c 'kill -KILL -1' \
            2>/dev/null || true
        sleep 0.1
        tries=$((tries + 1))
    done
}

cleanup() {
    failed=0
    # The workflow's first process, which is root's until it has become the account's: a
    # signal before that finds nothing of the account's to kill, and waiting for it would
    # wait for the whole workflow. Not yet collected, its number is still its own.
    if [ -n "$child" ]; then
        kill -s KILL "$child" 2>/dev/null || true
    fi
    if [ "$ours" = yes ] && getent passwd "$user" >/dev/null; then
        uid=$(id -u "$user")
        gid=$(id -g "$user")
        kill_account || failed=1
    fi
    if [ -n "$child" ]; then
        wait "$child" 2>/dev/null || true
    fi
    # The reader copies what the workflow wrote; a workflow killed before it opened its
    # end of the pipe leaves the reader waiting to open its own end, for ever.
    if [ -n "$reader" ]; then
        kill -s TERM "$reader" 2>/dev/null || true
        wait "$reader" 2>/dev/null || true
    fi
    if [ "$ours" = yes ] && getent passwd "$user" >/dev/null; then
        if ! errors=$(userdel --remove "$user" 2>&1); then
            echo "tests/unprivileged/run.sh: cannot remove the account $user: $errors" >&2
            failed=1
        fi
    fi
    if [ "$ours" = yes ] && getent group "$user" >/dev/null; then
        groupdel "$user" || failed=1
    fi
    if [ -n "$run" ]; then
        folder_remove "$run" || failed=1
    fi
    return "$failed"
}
trap 'cleanup || exit 1' EXIT
# A signal cleans up, then ends the script by that signal, so that its caller sees why.
for signal in HUP INT TERM; do
    # shellcheck disable=SC2064 # the signal is meant to be fixed now
    trap "cleanup; trap - $signal EXIT; kill -s $signal \$\$" "$signal"
done

# One folder for the run: the copy of the tree, the account's home and its temporary
# folder, so that a run that is cut short leaves nothing elsewhere either.
run=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_user_XXXXXXXXXX")
# Resolved, for the account, which starts elsewhere, and for the removal, which compares
# it with the mount table as the kernel spells it. Each assignment leaves run naming the
# folder, whenever a signal comes.
resolved=$(mounts_resolve "$run" && echo /)
run=${resolved%/}
copy="$run/tree"
home="$run/home"
tmp="$run/tmp"

useradd --system --home-dir "$home" --create-home --shell /bin/sh "$user"
uid=$(id -u "$user")
gid=$(id -g "$user")

mkdir "$copy" "$tmp"

# The files a clone holds, as they are in the working tree, without build folders and
# nothing of git's: a worktree's .git is a file that names the folders of another clone,
# root's, which the account cannot use, and which a build in the copy would read and
# change where it could. Git itself says whether this is the top of a work tree, a
# worktree's too. Each step writes a file rather than a pipe, whose status the shell would
# not see but for its last command: a list or an archive cut short would make a copy that
# lacks files.
if command -v git >/dev/null 2>&1 &&
    [ "$(git -C "$source_dir" rev-parse --is-inside-work-tree --show-prefix 2>/dev/null)" = true ]; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard >"$run/files"
    tar -C "$source_dir" --null -T "$run/files" -cf "$run/tree.tar"
else
    tar -C "$source_dir" --exclude=./build --exclude=./.git -cf "$run/tree.tar" .
fi
tar -C "$copy" -xf "$run/tree.tar"
rm -f "$run/files" "$run/tree.tar"
chown -R "$user:" "$copy" "$tmp"
chmod 0755 "$run" "$copy"
chmod 0700 "$tmp"
# shellcheck disable=SC2016 # expanded by the account's shell
if ! setpriv --reuid="$uid" --regid="$gid" --clear-groups sh -c 'cd "$1"' sh "$copy" 2>/dev/null; then
    echo "tests/unprivileged/run.sh: $user cannot reach $copy: every folder above it must be searchable by others (set TMPDIR to one that is)" >&2
    exit 1
fi

# The account's output reaches root's through this pipe, which only root can open.
output="$run/output"
mkfifo -m 0600 "$output"
# As many tests at once as root's run has, which the reset environment would not pass on.
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
for workflow in "$@"; do
    echo "== the $workflow workflow as $user (uid $uid)"
    cat "$output" &
    reader=$!
    # In the background and waited for, so that a signal is taken at once, not after
    # the workflow; setsid gives it a session of its own, with no controlling terminal.
    (cd "$copy" && exec setsid setpriv --reuid="$uid" --regid="$gid" --init-groups \
        --reset-env env "HOME=$home" "PATH=/usr/local/bin:/usr/bin:/bin" "TMPDIR=$tmp" \
        "CTEST_PARALLEL_LEVEL=$jobs" cmake --workflow --preset "$workflow") </dev/null >"$output" 2>&1 &
    child=$!
    status=0
    wait "$child" || status=$?
    child=""
    if [ -n "$(account_running)" ]; then
        echo "tests/unprivileged/run.sh: the $workflow workflow left processes of $user running: $(account_running | paste -s -d' ' -)" >&2
        # What each one is, for the report: its id and command line.
        for pid in $(account_running); do
            printf '  %s: %s\n' "$pid" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)" >&2
        done
        kill_account || true
        [ "$status" -ne 0 ] || status=1
    fi
    wait "$reader" || true
    reader=""
    if [ "$status" -ne 0 ]; then
        exit "$status"
    fi
done
