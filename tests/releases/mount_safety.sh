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
# Puts back what a failed case took from the stand-ins, so that each case fails alone.
host_fill() {
    mkdir -p "$host/dev/shm" "$host/sys/kernel"
    echo device >"$host/dev/node"
    echo kernel >"$host/sys/kernel/file"
    echo shared >"$host/dev/shm/segment"
}

# One run, as tests/releases/run.sh runs a root: a folder made in PARENT (TMPDIR, spelt as
# a user may spell it, and read from the folder HERE when relative), a root in it, its
# mounts, and a signal after the STOP-th mount (0: none), which the run answers as run.sh
# does, by removing the folder. MODE is "real"; "none" for an unmount that does nothing,
# which shows the refusal; "blind" for that and a mount table that shows nothing below the
# folder, where the devices alone must show the mounts. Sets last_work to the folder
# made, resolved; returns the run's status.
one_run() {
    status=0
    rm -f "$scratch/made"
    # shellcheck disable=SC2016 # expanded by the run's own shell
    (cd "$5" && sh -c '
        . "$1/mounts.sh"
        stop=$2 count=0
        case $3 in
        none) umount() { :; } ;;
        blind) umount() { :; }; mounts_below() { :; } ;;
        esac
        mount() {
            command mount "$@"
            count=$((count + 1))
            if [ "$count" -eq "$stop" ]; then kill -s TERM $$; fi
        }
        # As run.sh made it before: mktemp from TMPDIR as given, unresolved.
        work=$(mktemp -d "$4/tolvane_releases_XXXXXXXXXX")
        realpath -e -- "$work" | head -c -1 >"$6"
        folder_remove_at_exit "$work"
        mkdir -p "$work/root/proc" "$work/root/dev" "$work/root/sys"
        echo own >"$work/root/file"
        root_mount "$work/root" "$5/dev" "$5/sys"
        [ -d "$work/root/dev/shm" ] && [ -f "$work/root/sys/kernel/file" ] ||
            { echo "the root does not show the stand-ins" >&2; exit 3; }
    ' sh "$here" "$2" "$1" "$4" "$host" "$scratch/made") >/dev/null 2>"$scratch/stderr" || status=$?
    last_work=$(cat "$scratch/made" 2>/dev/null && echo /)
    last_work=${last_work%/}
    return "$status"
}

# Checks what the run named WHAT left: no mount, no folder, the stand-ins whole; and
# clears what it left for the next case.
check_run() {
    if [ -z "$last_work" ]; then
        fail "$1: made no folder: $(cat "$scratch/stderr")"
        return
    fi
    left=$(mounts_below "$last_work")
    [ -z "$left" ] || fail "$1: mounts left: $left"
    [ ! -e "$last_work" ] || fail "$1: $last_work is still there"
    host_whole || fail "$1: a stand-in lost its files"
    mounts_release "$last_work"
    rm -rf --one-file-system "$last_work"
    host_fill
}

# root_mount makes four mounts; a signal after each, and none.
tmp="$scratch/tmp"
mkdir "$tmp"
for stop in 1 2 3 4 0; do
    expected=143
    [ "$stop" -eq 0 ] && expected=0
    status=0
    one_run real "$stop" "" "$tmp" / || status=$?
    if [ "$status" -ne "$expected" ]; then
        fail "signal after mount $stop: status $status, expected $expected: $(cat "$scratch/stderr")"
    fi
    check_run "signal after mount $stop"
done

# TMPDIR as users spell it: each must still find every mount of the root it names, by the
# kernel's spelling, whether the run ends by a signal after the last mount or by itself.
ln -s "$tmp" "$scratch/link to tmp"
nl='
'
for odd in "it's" "with blank" "new${nl}line" "tab	and\\backslash"; do
    mkdir "$scratch/$odd"
done
runs=0
# What the case is called | TMPDIR | the folder it is read from
for case in \
    "a trailing /|$tmp/|/" \
    "a doubled /|$scratch//tmp|/" \
    "a link|$scratch/link to tmp|/" \
    "a relative path|tmp|$scratch" \
    "a relative path through ..|../tmp|$tmp" \
    "an apostrophe|$scratch/it's|/" \
    "a blank|$scratch/with blank|/" \
    "a newline|$scratch/new${nl}line|/" \
    "a tab and a backslash|$scratch/tab	and\\backslash|/"; do
    name=${case%%|*}
    rest=${case#*|}
    parent=${rest%|*}
    from=${rest##*|}
    for stop in 4 0; do
        expected=143
        [ "$stop" -eq 0 ] && expected=0
        status=0
        one_run real "$stop" "" "$parent" "$from" || status=$?
        [ "$status" -eq "$expected" ] ||
            fail "TMPDIR with $name, stop $stop: status $status, expected $expected: $(cat "$scratch/stderr")"
        check_run "TMPDIR with $name, stop $stop"
        runs=$((runs + 1))
    done
done

# With nothing unmounted, the removal must refuse, name the mounts and leave all in place;
# also where the mount table shows nothing, and only the devices below the folder do.
for mode in none blind; do
    status=0
    one_run "$mode" 0 "" "$tmp" / || status=$?
    [ "$status" -ne 0 ] || fail "$mode: a removal with mounts below the folder succeeded"
    grep -q "not removing .*still mounted below it" "$scratch/stderr" ||
        fail "$mode: the refusal does not say why: $(cat "$scratch/stderr")"
    [ -f "$last_work/root/file" ] || fail "$mode: the refused removal deleted the folder's own files"
    host_whole || fail "$mode: the refused removal deleted a stand-in's files"
    mounts_release "$last_work"
    [ -z "$(mounts_below "$last_work")" ] || fail "$mode: mounts_release left mounts below $last_work"
    rm -rf --one-file-system "$last_work"
    host_fill
done

# A root whose name begins another's (sid and sid-x): removing one leaves the other's
# mounts alone, and refuses nothing because of them.
work=$(mktemp -d "$tmp/siblings.XXXXXX")
for name in sid sid-x "sid x" sid.x; do
    mkdir -p "$work/$name/mnt"
    mount -t tmpfs "standin_$name" "$work/$name/mnt"
    echo "$name" >"$work/$name/mnt/file"
done
status=0
folder_remove "$work/sid" 2>"$scratch/stderr" || status=$?
[ "$status" -eq 0 ] || fail "removing sid beside sid-x: status $status: $(cat "$scratch/stderr")"
[ ! -e "$work/sid" ] || fail "removing sid beside sid-x left sid"
for name in sid-x "sid x" sid.x; do
    [ -n "$(mounts_below "$work/$name/mnt")" ] || fail "removing sid unmounted $name's mount"
    [ -f "$work/$name/mnt/file" ] || fail "removing sid took $name's file"
done
mounts_release "$work"
rm -rf --one-file-system "$work"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "the release roots' mounts: $((runs + 7)) runs and a root beside its siblings, nothing left, no stand-in touched"
