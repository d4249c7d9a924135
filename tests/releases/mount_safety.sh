#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: mount_safety.sh FOLDER
#
# The release roots' mounts and removal (mounts.sh) where / is a shared mount, as systemd
# makes it: a root is mounted with stand-ins for /dev and /sys, and is ended by a signal
# right after each of its mounts, or runs to its end; every run must leave no mount, remove
# its own folder and leave the stand-ins whole. A removal that finds a mount it cannot
# take away must refuse and remove nothing.
#
# Everything happens in a mount and PID namespace of its own (as root, or in a user
# namespace as anyone else), whose mounts start private, on a tmpfs laid over FOLDER, so
# that marking / shared in here reaches no mount of the machine's.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

if [ "${2:-}" != inside ]; then
    if [ "$(id -u)" -eq 0 ]; then
        exec unshare --mount --pid --fork --propagation private sh "$here/mount_safety.sh" "$1" inside
    fi
    exec unshare --map-root-user --mount --pid --fork --propagation private \
        sh "$here/mount_safety.sh" "$1" inside
fi

# shellcheck source=tests/releases/mounts.sh
. "$here/mounts.sh"
scratch=$1
mkdir -p "$scratch"
mount -t tmpfs tolvane_mount_safety "$scratch"
mount --make-rshared /

# The host's folders, as the root binds them: a file, and a mount below /dev as /dev/shm is.
host="$scratch/host with blank"
mkdir -p "$host/dev/shm" "$host/sys/kernel"
echo device >"$host/dev/node"
echo kernel >"$host/sys/kernel/file"
mount -t tmpfs standin_shm "$host/dev/shm"
echo shared >"$host/dev/shm/segment"
mount --make-shared "$host/dev/shm"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
host_whole() {
    for file in dev/node sys/kernel/file dev/shm/segment; do
        [ -f "$host/$file" ] || return 1
    done
}

# One run, as tests/releases/run.sh runs a root: a folder, a root in it, its mounts, and a
# signal after the STOP-th mount (0: none), which the run answers as run.sh does, by
# removing the folder. UMOUNT is the unmount command it uses (a stand-in that does nothing
# shows the refusal). Prints the folder; returns the run's status.
one_run() {
    work=$(mktemp -d "$scratch/work dir.XXXXXX")
    mkdir -p "$work/root/proc" "$work/root/dev" "$work/root/sys"
    echo own >"$work/root/file"
    status=0
    # shellcheck disable=SC2016 # expanded by the run's own shell
    sh -c '
        . "$1/mounts.sh"
        work=$2 stop=$3 count=0
        if [ "$4" = none ]; then umount() { :; }; fi
        mount() {
            command mount "$@"
            count=$((count + 1))
            if [ "$count" -eq "$stop" ]; then kill -s TERM $$; fi
        }
        folder_remove_at_exit "$work"
        root_mount "$work/root" "$5/dev" "$5/sys"
        [ -d "$work/root/dev/shm" ] && [ -f "$work/root/sys/kernel/file" ] ||
            { echo "the root does not show the stand-ins" >&2; exit 3; }
    ' sh "$here" "$work" "$2" "$1" "$host" >/dev/null 2>"$scratch/stderr" || status=$?
    last_work=$work
    return "$status"
}

# root_mount makes four mounts; a signal after each, and none.
for stop in 1 2 3 4 0; do
    expected=143
    [ "$stop" -eq 0 ] && expected=0
    status=0
    one_run real "$stop" || status=$?
    if [ "$status" -ne "$expected" ]; then
        fail "signal after mount $stop: status $status, expected $expected: $(cat "$scratch/stderr")"
    fi
    left=$(mounts_below "$last_work")
    [ -z "$left" ] || fail "signal after mount $stop: mounts left: $left"
    [ ! -e "$last_work" ] || fail "signal after mount $stop: $last_work is still there"
    host_whole || fail "signal after mount $stop: a stand-in lost its files"
done

# With nothing unmounted, the removal must refuse, name the mounts and leave all in place.
status=0
one_run none 0 || status=$?
[ "$status" -ne 0 ] || fail "a removal with mounts below the folder succeeded"
grep -q "not removing .*still mounted below it" "$scratch/stderr" ||
    fail "the refusal does not say why: $(cat "$scratch/stderr")"
[ -f "$last_work/root/file" ] || fail "the refused removal deleted the folder's own files"
host_whole || fail "the refused removal deleted a stand-in's files"
mounts_release "$last_work"
[ -z "$(mounts_below "$last_work")" ] || fail "mounts_release left mounts below $last_work"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "the release roots' mounts: six runs, nothing left, no stand-in touched"
