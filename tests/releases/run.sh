#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs the workflows in a minimal root of each Debian RELEASE given (trixie, sid, ...),
# made with mmdebstrap from the archive this machine's apt sources name, holding the
# packages of tests/packages and nothing else, on a clone of the commit under test. Run as
# root. The releases run side by side (tests/releases/root.sh each), every one in a PID
# namespace of its own, and their logs are printed as each ends. Each root lies in a folder
# of its own below TMPDIR and is unmounted and removed afterwards, whatever the result.
#
# It runs in a mount namespace of its own whose mounts are all private, so that nothing it
# or mmdebstrap mounts reaches the host's namespace, even where / is a shared mount (as
# systemd makes it); and it removes its folder only when no mount is left below it
# (tests/releases/mounts.sh).
#
# WORKFLOWS (default: ci-core musl cross, and asan too in sid) says which workflows run in
# each. A name buildd-RELEASE builds the Debian package in a build daemon's root of
# RELEASE instead (tests/releases/buildd.sh), beside the others.
set -eu

if [ "$#" -eq 0 ]; then
    echo "usage: tests/releases/run.sh RELEASE..." >&2
    exit 2
fi
# Each name becomes a folder below the run's own: a plain suite name, once.
given=" "
for release in "$@"; do
    case $release in
    "" | [a-z]*[!a-z0-9-]* | [!a-z]*)
        echo "tests/releases/run.sh: '$release' is not a Debian release name (trixie, sid, ...)" >&2
        exit 2
        ;;
    esac
    case $given in
    *" $release "*)
        echo "tests/releases/run.sh: $release is given twice" >&2
        exit 2
        ;;
    esac
    given="$given$release "
done
if [ "$(id -u)" -ne 0 ]; then
    echo "tests/releases/run.sh: run as root; it mounts and enters the roots it makes" >&2
    exit 1
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/releases/mounts.sh
. "$source_dir/tests/releases/mounts.sh"

# Once more in a private mount namespace, unless this already is that run: the namespace
# is ours when its / is no peer of any other mount.
if [ "${TOLVANE_RELEASES_NAMESPACE:-}" != "$$" ]; then
    TOLVANE_RELEASES_NAMESPACE=$$ exec unshare --mount --propagation private -- \
        sh "$source_dir/tests/releases/run.sh" "$@"
fi
if awk '$5 == "/" && / shared:/ { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "tests/releases/run.sh: / is still a shared mount; not mounting anything" >&2
    exit 1
fi

# The machine's own Debian archive: the first non-security URI of its apt sources.
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n' | grep -v security | head -n 1)
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep -v security |
        grep -oE '[a-z]+://[^[:space:]]+' | head -n 1)
fi
if [ -z "$mirror" ]; then
    echo "tests/releases/run.sh: no Debian archive in this machine's apt sources" >&2
    exit 1
fi
command -v mmdebstrap >/dev/null 2>&1 || apt-get install -y mmdebstrap

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_releases_XXXXXXXXXX")
# Resolved at once, as the mount table spells it: every later match and removal uses it.
# The "/" keeps a trailing newline of the name.
work=$(mounts_resolve "$work" && echo /)
work=${work%/}
# Ends each release's PID namespace, and with it every process still working in a root,
# before the folder is unmounted and removed: at the end, or on a signal. unshare blocks
# INT and TERM while it waits for its child, so it is killed outright.
release_pids=""
releases_stop() {
    for release_pid in $release_pids; do
        kill -s KILL "$release_pid" 2>/dev/null || true
    done
    for release_pid in $release_pids; do
        wait "$release_pid" 2>/dev/null || true
    done
    release_pids=""
}
folder_remove_at_exit "$work" releases_stop

for release in "$@"; do
    echo "== Debian $release: started, its log at the end"
    script=root.sh
    suite=$release
    case $release in
    buildd-*)
        script=buildd.sh
        suite=${release#buildd-}
        ;;
    esac
    # --kill-child: when unshare ends, by a signal too, the namespace's first process is
    # killed, and the kernel kills every other process in it.
    unshare --pid --fork --kill-child -- \
        sh "$source_dir/tests/releases/$script" "$suite" "$work/$release" "$mirror" \
        >"$work/$release.log" 2>&1 &
    release_pids="$release_pids $!"
done

failed=""
for release_pid in $release_pids; do
    release=$1
    shift
    if wait "$release_pid"; then
        status=0
    else
        status=$?
    fi
    # Waited for, its number may go to another process: releases_stop must not kill it.
    left=""
    for pid in $release_pids; do
        [ "$pid" = "$release_pid" ] || left="$left $pid"
    done
    release_pids=$left
    cat "$work/$release.log"
    if [ "$status" -ne 0 ]; then
        echo "== Debian $release: failed (status $status)"
        failed="$failed $release"
    fi
    folder_remove "$work/$release"
done
if [ -n "$failed" ]; then
    echo "tests/releases/run.sh: failed in the roots of:$failed" >&2
    exit 1
fi
