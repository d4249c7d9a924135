#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs COMMAND with the passwd and group files of FOLDER as the whole account database, in
# a private mount namespace: as root directly, and as anyone else in a user namespace in
# which they are root.
#
#   sh tests/account_files.sh FOLDER COMMAND [ARGUMENT...]
#
# The namespace gets a /etc of its own: a tmpfs that holds copies of the fixture's two
# files, empty shadow files, an nsswitch.conf that sends every account lookup to those
# files alone, and, for every other entry of the real /etc, a link to it. Binding the
# fixture's files over /etc/passwd and /etc/group would not do: useradd and userdel
# rename a new file over the real one, and the kernel then drops every mount on the old
# file in every namespace, so that the command would read the machine's accounts from
# then on. Nothing the machine renames inside its /etc reaches a tmpfs mounted over the
# folder as a whole. The machine's own nsswitch.conf would not do either: a second
# source it names (a userdb record, a directory service) could answer for an account
# that the fixture lacks.
set -eu

if [ "$#" -lt 2 ]; then
    echo "usage: sh $0 FOLDER COMMAND [ARGUMENT...]" >&2
    exit 2
fi

if [ "$1" != --inside ]; then
    if [ "$(id -u)" -eq 0 ]; then
        exec unshare --mount sh "$0" --inside "$@"
    fi
    exec unshare --map-root-user --mount sh "$0" --inside "$@"
fi
shift

# The inner step covers the /etc of the namespace it runs in, which must be the one just
# made for it, never the machine's or its caller's: run by hand from the command line
# that ps shows, it would cover theirs. Its parent, the caller of the outer step, and
# PID 1 are in the namespace it came from; where the kernel does not let it read theirs
# (a user namespace of its own), it cannot mount in theirs either.
own=$(readlink /proc/self/ns/mnt)
for other in "$PPID" 1; do
    if [ "$(readlink "/proc/$other/ns/mnt" 2>/dev/null)" = "$own" ]; then
        echo "$0: --inside runs only in the mount namespace made for it, not in that of process $other; leave out --inside" >&2
        exit 1
    fi
done

fixture=$(cd "$1" && pwd)
shift
here=$(pwd)

mount --make-rprivate /
mount -t tmpfs -o mode=0755,nosuid,nodev tolvane-accounts /etc
# Unbindable, so that the recursive bind of / below leaves it out and shows the real
# /etc in its place.
mount --make-unbindable /etc
# The machine's whole tree, below which the real /etc lies at .machine/etc: a relative
# link at any depth of it ("../usr/lib/os-release") resolves there as it does on the
# machine, which it would not below a bind of /etc alone.
mkdir /etc/.machine
mount --rbind / /etc/.machine
cd /etc
for entry in .machine/etc/* .machine/etc/.[!.]* .machine/etc/..?*; do
    name=${entry#.machine/etc/}
    case $name in
        passwd | group | shadow | gshadow | nsswitch.conf | .machine) continue ;;
    esac
    if [ -L "$entry" ]; then
        # The link as it is, which reads the same from the private /etc as from the
        # real one, readlink's answer included (the zone of localtime).
        ln -s -- "$(readlink "$entry")" "$name"
    elif [ -e "$entry" ]; then
        # A pattern that matched nothing stays as it was written, and is not there.
        ln -s -- "$entry" "$name"
    fi
done
# A fixture's folder in place of a file is copied as a folder: a file that cannot be read.
cp -R "$fixture/passwd" "$fixture/group" /etc/
: >shadow
: >gshadow
chmod 0600 shadow gshadow
# The machine's other databases (hosts, services, ...) as they are; every account
# database from the files alone.
if [ -f .machine/etc/nsswitch.conf ]; then
    grep -Eiv '^[[:space:]]*(passwd|group|shadow|gshadow|initgroups)[[:space:]]*:' \
        .machine/etc/nsswitch.conf >nsswitch.conf || true
fi
printf 'passwd: files\ngroup: files\nshadow: files\ngshadow: files\n' >>nsswitch.conf
cd "$here"
exec "$@"
