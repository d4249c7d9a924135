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

# Prints, one a line in the kernel's spelling, every mount point at or below FOLDER.
mounts_below() {
    # Through the environment: awk -v would read the escapes as its own.
    mounts_dir=$(mounts_escape "$1") awk '
        $5 == ENVIRON["mounts_dir"] || index($5, ENVIRON["mounts_dir"] "/") == 1 { print $5 }
    ' /proc/self/mountinfo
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
            mounts_point=$(printf '%b' "$(printf '%s' "$mounts_point" | sed 's/\\\([0-7]\{3\}\)/\\0\1/g')")
            umount "$mounts_point" 2>/dev/null || umount -l "$mounts_point" 2>/dev/null || true
        done
}

# Removes FOLDER, which this script made, once no mount is left at or below it; refuses,
# with a line naming what is still mounted and status 1, otherwise. The removal never
# leaves FOLDER's own file system, whatever it finds.
folder_remove() {
    [ -e "$1" ] || return 0
    mounts_release "$1"
    mounts_left=$(mounts_below "$1")
    if [ -n "$mounts_left" ]; then
        echo "tests/releases: not removing $1: still mounted below it: $(echo "$mounts_left" | paste -s -d' ' -)" >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# Removes FOLDER when the script ends, failing the script when it cannot; on HUP, INT or
# TERM it removes FOLDER first and then ends the script by that signal, so that its caller
# sees why. FIRST, when given, is a command run before each removal, to end whatever
# still works in FOLDER.
folder_remove_at_exit() {
    folder_at_exit=$1
    folder_at_exit_first=${2:-:}
    trap '$folder_at_exit_first; folder_remove "$folder_at_exit" || exit 1' EXIT
    for folder_signal in HUP INT TERM; do
        # shellcheck disable=SC2064 # the signal is meant to be fixed now
        trap "\$folder_at_exit_first; folder_remove \"\$folder_at_exit\"; trap - $folder_signal EXIT; kill -s $folder_signal \$\$" "$folder_signal"
    done
}
