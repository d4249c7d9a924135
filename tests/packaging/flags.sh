#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/packaging/flags.sh DISTRIBUTION...
#
# Runs the ci workflow once for each DISTRIBUTION (debian, arch, fedora, opensuse, alpine)
# with the compiler and linker flags that its package build exports as CFLAGS, CXXFLAGS
# and LDFLAGS, as a packager's build runs the suite; all of them at once, each in a copy
# of this tree of its own below TMPDIR, which is removed afterwards. Left out are the
# Debian package build, which sets Debian's flags itself, and the suite's second runs of
# the same tests (hosted_*, memcheck_*, and the dist tests, whose tarball the flags do not
# touch). Prints the log of each that
# fails, and fails when any does.
#
# The sets are those each distribution's own build configuration gives a C++ package on
# x86-64 (WORKFLOW, default ci, says which workflow runs under them):
#   debian    dpkg-buildflags with DEB_BUILD_MAINT_OPTIONS=hardening=+all, read here
#   arch      devtools' makepkg.conf: CFLAGS, CXXFLAGS, LDFLAGS, with its LTOFLAGS and
#             DEBUG_CFLAGS added, as makepkg adds them with its default options lto, debug
#   fedora    redhat-rpm-config's %build_cxxflags and %build_ldflags; its -specs= files
#             exist on Fedora alone, and are left out
#   opensuse  rpm-config-SUSE's %optflags and its linker flags
#   alpine    abuild.conf's CFLAGS, CXXFLAGS and LDFLAGS
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/releases/mounts.sh
. "$source_dir/tests/releases/mounts.sh"
folder_owner=tests/packaging/flags.sh
workflow=${WORKFLOW:-ci}

flags_for() {
    case $1 in
    debian)
        command -v dpkg-buildflags >/dev/null || {
            echo "tests/packaging/flags.sh: debian needs dpkg-buildflags (Debian's dpkg-dev)" >&2
            return 1
        }
        CFLAGS=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)
        CXXFLAGS=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
        CPPFLAGS=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
        CFLAGS="$CFLAGS $CPPFLAGS"
        CXXFLAGS="$CXXFLAGS $CPPFLAGS"
        LDFLAGS=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
        ;;
    arch)
        CFLAGS="-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions \
-Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security -fstack-clash-protection \
-fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer -g -flto=auto"
        CXXFLAGS="$CFLAGS -Wp,-D_GLIBCXX_ASSERTIONS"
        LDFLAGS="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now \
-Wl,-z,pack-relative-relocs -flto=auto"
        ;;
    fedora)
        CFLAGS="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe \
-Wall -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 \
-Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -m64 -march=x86-64 -mtune=generic \
-fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection -mtls-dialect=gnu2 \
-fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
        CXXFLAGS=$CFLAGS
        LDFLAGS="-Wl,-z,relro -Wl,--as-needed -Wl,-z,pack-relative-relocs -Wl,-z,now \
-Wl,--build-id=sha1 -flto=auto -ffat-lto-objects"
        ;;
    opensuse)
        CFLAGS="-O2 -Wall -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -fstack-protector-strong \
-funwind-tables -fasynchronous-unwind-tables -fstack-clash-protection -Werror=return-type \
-flto=auto -ffat-lto-objects -g"
        CXXFLAGS=$CFLAGS
        LDFLAGS="-Wl,--as-needed -Wl,--no-undefined -Wl,-z,now -Wl,--build-id=sha1 \
-flto=auto -ffat-lto-objects"
        ;;
    alpine)
        CFLAGS="-Os -fstack-clash-protection -Wformat -Werror=format-security"
        CXXFLAGS="-Os -fstack-clash-protection -Wformat -Werror=format-security \
-D_GLIBCXX_ASSERTIONS=1 -D_LIBCPP_ENABLE_THREAD_SAFETY_ANNOTATIONS=1 \
-D_LIBCPP_ENABLE_HARDENED_MODE=1"
        LDFLAGS="-Wl,--as-needed,-O1,--sort-common -Wl,-z,pack-relative-relocs"
        ;;
    *)
        echo "tests/packaging/flags.sh: no flags known for '$1'" >&2
        return 1
        ;;
    esac
}

if [ "$#" -eq 0 ]; then
    echo "usage: tests/packaging/flags.sh DISTRIBUTION..." >&2
    exit 2
fi
for distribution in "$@"; do
    flags_for "$distribution"
done

# The processes still alive in the session SID, one a line. The leader's number names the
# session for as long as any process is in it, so it cannot name another meanwhile.
session_processes() {
    # The fields after the command's name, which may hold blanks and parentheses: state,
    # parent, process group, session.
    cat /proc/[0-9]*/stat 2>/dev/null | awk -v sid="$1" '
        { pid = $1; sub(/^.*\) /, "") } $4 == sid && $1 != "Z" { print pid }'
}

# Ends the workflows it started, and everything they started, and waits for them, so that
# none goes on working in the folder about to be removed. Each runs in a session of its
# own, which a signal to its process group and then one to each process left reaches
# whole: TERM, five seconds to end, KILL, ten seconds to be gone.
pids=""
flags_stop() {
    for pid in $pids; do
        kill -s TERM -- "-$pid" 2>/dev/null || true
    done
    for signal in KILL ""; do
        tries=0
        while [ "$tries" -lt 50 ]; do
            alive=""
            for pid in $pids; do
                alive="$alive$(session_processes "$pid")"
            done
            [ -n "$alive" ] || break
            sleep 0.1
            tries=$((tries + 1))
        done
        [ -n "$signal" ] || break
        for pid in $pids; do
            for process in $(session_processes "$pid"); do
                kill -s "$signal" "$process" 2>/dev/null || true
            done
        done
    done
    for pid in $pids; do
        wait "$pid" 2>/dev/null || true
    done
    pids=""
}
# Made before the cd below, so that a relative TMPDIR is read from where the script was
# started; resolved by folder_remove_at_exit, so that the removal compares it with the
# mount table as the kernel spells it. The traps read it from a variable.
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_flags_XXXXXXXXXX")
folder_remove_at_exit "$work" flags_stop
work=$folder_at_exit
cd "$source_dir"

for distribution in "$@"; do
    tree="$work/$distribution"
    mkdir "$tree"
    # The files a clone holds, as they are in the working tree, and nothing of git's: a
    # worktree's .git is a file that names the folders of another clone, which a build in
    # the copy would read and change. Git itself says whether this is the top of a work
    # tree, a worktree's too; without git, the whole tree but its build folders. Each
    # step writes a file rather than a pipe, whose status the shell would not see but for
    # its last command: a list or an archive cut short would make a copy that lacks files.
    if command -v git >/dev/null 2>&1 &&
        [ "$(git rev-parse --is-inside-work-tree --show-prefix 2>/dev/null)" = true ]; then
        git ls-files -z --cached --others --exclude-standard >"$work/$distribution.files"
        tar --null -T "$work/$distribution.files" -cf "$work/$distribution.tar"
    else
        tar --exclude=./build --exclude=./.git -cf "$work/$distribution.tar" .
    fi
    tar -C "$tree" -xf "$work/$distribution.tar"
    rm -f "$work/$distribution.files" "$work/$distribution.tar"
    flags_for "$distribution"
    echo "== the $workflow workflow with $distribution's flags"
    echo "   CXXFLAGS=$CXXFLAGS"
    echo "   LDFLAGS=$LDFLAGS"
    # The workflow's steps, less what the flags cannot change: the Debian package build,
    # which sets its own, and the runs of the same tests again (with the account in the
    # system's database, under memcheck, and from the tarball), which keep CI within its
    # time.
    # shellcheck disable=SC2016 # expanded by the workflow's shell
    (cd "$tree" && export CFLAGS CXXFLAGS LDFLAGS && exec setsid sh -c '
        cmake --preset "$1" -DTOLVANE_TEST_PACKAGE=OFF -DTOLVANE_TEST_DIST=OFF &&
        cmake --build --preset "$1" &&
        ctest --preset "$1" -E "^(hosted_|memcheck_)"' sh "$workflow") \
        </dev/null >"$work/$distribution.log" 2>&1 &
    pids="$pids $!"
done

failed=""
for pid in $pids; do
    distribution=$1
    shift
    if wait "$pid"; then
        status=0
    else
        status=$?
    fi
    # Whatever the workflow left running in its session goes now; waited for, its number
    # may go to another process once the session is empty, so flags_stop leaves it alone.
    for process in $(session_processes "$pid"); do
        kill -s KILL "$process" 2>/dev/null || true
    done
    left=""
    for other in $pids; do
        [ "$other" = "$pid" ] || left="$left $other"
    done
    pids=$left
    if [ "$status" -eq 0 ]; then
        echo "== $distribution's flags: $(grep -E 'tests passed' "$work/$distribution.log" | tail -n 1)"
    else
        echo "== $distribution's flags: the $workflow workflow failed; its log:"
        cat "$work/$distribution.log"
        failed="$failed $distribution"
    fi
done
if [ -n "$failed" ]; then
    echo "tests/packaging/flags.sh: failed with the flags of:$failed" >&2
    exit 1
fi
