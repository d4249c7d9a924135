#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs COMMAND with the passwd and group files of FOLDER as the account database of the C
# library's own files backend, in a private mount namespace: as root directly, and as
# anyone else in a user namespace in which they are root.
#
#   sh tests/account_files.sh FOLDER COMMAND [ARGUMENT...]
#
# The namespace gets a /etc of its own: a tmpfs that holds copies of the fixture's two
# files and, for every other entry of the real /etc, a link to it through a bind of the
# real folder at /etc/.machine. Binding the fixture's files over /etc/passwd and
# /etc/group would not do: useradd and userdel rename a new file over the real one, and
# the kernel then drops every mount on the old file in every namespace, so that the
# command would read the machine's accounts from then on. Nothing the machine renames
# inside its /etc reaches a tmpfs mounted over the folder as a whole.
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
fixture=$(cd "$1" && pwd)
shift
here=$(pwd)

mount --make-rprivate /
# The working folder keeps the real /etc within reach once the tmpfs covers its path;
# mount would turn "." into the path /etc, which by then names the tmpfs, unless told
# to take it as it is.
cd /etc
mount -t tmpfs -o mode=0755,nosuid,nodev tolvane-accounts /etc
mkdir /etc/.machine
# Recursively, for what is mounted below the real folder (an outer run's own
# /etc/.machine), but for the tmpfs itself, which lies on it too: a copy leaves out an
# unbindable mount.
mount --make-unbindable /etc
mount --no-canonicalize --rbind . /etc/.machine
cd /etc
for entry in .machine/* .machine/.[!.]* .machine/..?*; do
    name=${entry#.machine/}
    case $name in
        passwd | group | .machine) continue ;;
    esac
    # A pattern that matched nothing stays as it was written.
    if [ -e "$entry" ] || [ -L "$entry" ]; then
        ln -s "$entry" "$name"
    fi
done
# A fixture's folder in place of a file is copied as a folder: a file that cannot be read.
cp -R "$fixture/passwd" "$fixture/group" /etc/
cd "$here"
exec "$@"
