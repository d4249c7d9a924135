#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs the given workflows (ci, cross, ...) once more as an ordinary user, to show that the
# suite needs no root: a throwaway system account (tvsuite<pid>, with a home folder) runs
# them in a copy of this tree that it owns, and the account, its home and the copy are
# removed afterwards, whatever the result, also when the script is hung up, interrupted or
# terminated. The account gets nothing of root's: a session of its own with no
# controlling terminal, so it cannot push input into root's, and no standard input. Run
# as root, on a machine that allows unprivileged user namespaces, as Debian does.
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
user=tvsuite$$
# One folder for the run: the copy of the tree, and beside it the account's temporary
# folder, so that a run that is cut short leaves nothing elsewhere either.
run=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_unprivileged_XXXXXXXXXX")
copy="$run/tree"
tmp="$run/tmp"
made_user=no

child=""

cleanup() {
    # The account's processes first, every one of them, wherever their process group: a
    # user who still runs something cannot be removed. As the account, kill -1 reaches
    # exactly its own processes.
    if [ -n "$child" ]; then
        setpriv --reuid="$uid" --regid="$gid" --clear-groups sh -c 'kill -KILL -1' \
            2>/dev/null || true
        wait "$child" 2>/dev/null || true
        child=""
    fi
    rm -rf "$run"
    if [ "$made_user" = yes ]; then
        userdel --remove "$user" 2>/dev/null || true
    fi
}
trap cleanup EXIT
# A signal cleans up, then ends the script by that signal, so that its caller sees why.
for signal in HUP INT TERM; do
    # shellcheck disable=SC2064 # the signal is meant to be fixed now
    trap "cleanup; trap - $signal EXIT; kill -s $signal \$\$" "$signal"
done

useradd --create-home --shell /bin/sh "$user"
made_user=yes

mkdir "$copy" "$tmp"

# The files a clone holds, as they are in the working tree, without build folders.
if [ -d "$source_dir/.git" ] && command -v git >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        tar -C "$source_dir" --null -T - -cf - | tar -C "$copy" -xf -
else
    (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -C "$copy" -xf -
fi
chown -R "$user:" "$copy" "$tmp"
chmod 0755 "$run" "$copy"
chmod 0700 "$tmp"

uid=$(id -u "$user")
gid=$(id -g "$user")
home=$(getent passwd "$user" | cut -d: -f6)
for workflow in "$@"; do
    echo "== the $workflow workflow as $user (uid $uid)"
    # In the background and waited for, so that a signal is taken at once, not after
    # the workflow; setsid gives it a session of its own, with no controlling terminal.
    (cd "$copy" && exec setsid setpriv --reuid="$uid" --regid="$gid" --init-groups \
        --reset-env env "HOME=$home" "PATH=/usr/local/bin:/usr/bin:/bin" "TMPDIR=$tmp" \
        cmake --workflow --preset "$workflow" </dev/null) &
    child=$!
    status=0
    wait "$child" || status=$?
    child=""
    if [ "$status" -ne 0 ]; then
        exit "$status"
    fi
done
