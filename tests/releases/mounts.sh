# shellcheck shell=sh
# SPDX-License-Identifier: BSD-2-Clause
# The mounts of a release root, and the one safe way to remove the folder they lie in.
# Sourced by tests/releases/run.sh and by the test that sends it signals.
#
# A bind mount made below a shared mount propagates to its peers, where unmounting the
# root does not reach it, and a removal that then walks into such a copy of /dev or /sys
# deletes the host's files. So every mount here is made private at once, and nothing is
# removed while any mount is left at or below the folder.

# The kernel writes a blank, tab, newline and backslash in a mount point as \040, \011,
# \012 and \134; a folder is compared with the mount table in that spelling.
mounts_escape() {
    printf '%s' "$1" | sed 's/\\/\\134/g; s/ /\\040/g; s/	/\\011/g' | sed ':a;N;$!ba;s/\n/\\012/g'
}

# Prints FOLDER, which must exist, as the kernel spells it in the mount table: absolute,
# with every link, ".", ".." and doubled or trailing "/" resolved. A folder is only ever
# compared with the mount table in this form: "$TMPDIR/x" with TMPDIR "/tmp/", "tmp" or a
# link would match no mount point at all, and then nothing would be unmounted before the
# removal. Fails, printing nothing, when FOLDER cannot be resolved.
mounts_resolve() {
    # The "/" after it keeps a trailing newline of the name from the command
    # substitutions that read this.
    mounts_resolved=$(realpath -e -- "$1" && echo /) || return 1
    mounts_resolved=${mounts_resolved%?/}
    [ -n "$mounts_resolved" ] || return 1
    printf '%s' "$mounts_resolved"
}

# Prints, one a line in the kernel's spelling, every mount point at or below FOLDER, a
# resolved path (mounts_resolve): FOLDER itself, and what lies below it after a "/", so that
# the mounts of a sibling whose name begins with FOLDER's (sid-x beside sid) are not its.
# Fails when the mount table cannot be read, which must not pass for an empty one.
mounts_below() {
    [ -r /proc/self/mountinfo ] || return 1
    # Through the environment: awk -v would read the escapes as its own.
    mounts_dir=$(mounts_escape "$1") awk '
        $5 == ENVIRON["mounts_dir"] || index($5, ENVIRON["mounts_dir"] "/") == 1 { print $5 }
    ' /proc/self/mountinfo
}

# Prints every folder at or below FOLDER that lies on another device than FOLDER: a mount
# point that the mount table did not name in FOLDER's spelling. A bind of FOLDER's own file
# system shares its device and only the mount table shows it; this is the check that does
# not rest on spelling.
mounts_devices_below() {
    mounts_device=$(stat -c %d -- "$1") || return 1
    # -xdev stops at each other device, whose mount point it still prints. A newline in a
    # name is shown as "?", so that it cannot start a line of its own.
    find "$1" -xdev -type d -printf '%D %p\0' | tr '\n\0' '?\n' | awk -v dev="$mounts_device" '
        $1 != dev { sub(/^[0-9]+ /, ""); print }'
}

# Binds ROOT onto itself, so that it is a mount point as the tests inside need, and mounts
# proc and copies of DEV and SYS (the host's /dev and /sys) into it. Each bind is made
# private in the same call of mount, which a signal cannot split: until then it is a peer
# of its source, and an unmount below it would be carried to the host's own mounts.
root_mount() {
    mount --bind --make-rprivate "$1" "$1"
    mount -t proc proc "$1/proc"
    mount --rbind --make-rprivate "$2" "$1/dev"
    mount --rbind --make-rprivate "$3" "$1/sys"
}

# Unmounts every mount at or below FOLDER, the deepest first, detaching what is busy.
mounts_release() {
    # A longer mount point lies deeper, or beside; either way it goes before its parents.
    mounts_below "$1" | awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2- |
        while IFS= read -r mounts_point; do
            # The "/" keeps a trailing newline of the name, as in mounts_resolve.
            mounts_point=$(printf '%b/' "$(printf '%s' "$mounts_point" | sed 's/\\\([0-7]\{3\}\)/\\0\1/g')")
            mounts_point=${mounts_point%/}
            umount "$mounts_point" 2>/dev/null || umount -l "$mounts_point" 2>/dev/null || true
        done
}

# Removes FOLDER, which this script made, once no mount is left at or below it; refuses,
# with a line naming what is still mounted and status 1, otherwise. FOLDER is resolved
# first, and both the mount table and the devices of the folders below it must show
# nothing mounted: rm's --one-file-system stops at another device, but not at a bind of
# the same file system, which would lead it into the host's /dev.
folder_remove() {
    if [ -L "$1" ]; then
        echo "${folder_owner:-tests/releases}: not removing $1: it is a link, not the folder made" >&2
        return 1
    fi
    [ -e "$1" ] || return 0
    if ! folder_resolved=$(mounts_resolve "$1" && echo /); then
        echo "${folder_owner:-tests/releases}: not removing $1: cannot resolve it" >&2
        return 1
    fi
    folder_resolved=${folder_resolved%/}
    if [ "$folder_resolved" = / ]; then
        echo "${folder_owner:-tests/releases}: not removing $1: it is /" >&2
        return 1
    fi
    mounts_release "$folder_resolved"
    if ! mounts_left=$(mounts_below "$folder_resolved"); then
        echo "${folder_owner:-tests/releases}: not removing $1: cannot read the mount table" >&2
        return 1
    fi
    if [ -z "$mounts_left" ] && ! mounts_left=$(mounts_devices_below "$folder_resolved"); then
        echo "${folder_owner:-tests/releases}: not removing $1: cannot read the devices below it" >&2
        return 1
    fi
    if [ -n "$mounts_left" ]; then
        echo "${folder_owner:-tests/releases}: not removing $1: still mounted below it: $(printf '%s\n' "$mounts_left" | paste -s -d' ' -)" >&2
        return 1
    fi
    rm -rf --one-file-system -- "$folder_resolved"
}

# Removes FOLDER when the script ends, failing the script when it cannot; on HUP, INT or
# TERM it removes FOLDER first and then ends the script by that signal, so that its caller
# sees why. FIRST, when given, is a command run before each removal, to end and wait for
# whatever still works in FOLDER. FOLDER is resolved now, once, and the traps read it from
# a variable: no byte of its name is ever part of a trap's text.
folder_remove_at_exit() {
    folder_at_exit=$(mounts_resolve "$1" && echo /) || {
        echo "${folder_owner:-tests/releases}: cannot resolve $1" >&2
        return 1
    }
    folder_at_exit=${folder_at_exit%/}
    folder_at_exit_first=${2:-:}
    trap '$folder_at_exit_first; folder_remove "$folder_at_exit" || exit 1' EXIT
    for folder_signal in HUP INT TERM; do
        # shellcheck disable=SC2064 # the signal is meant to be fixed now
        trap "\$folder_at_exit_first; folder_remove \"\$folder_at_exit\"; trap - $folder_signal EXIT; kill -s $folder_signal \$\$" "$folder_signal"
    done
}
