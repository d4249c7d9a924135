#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs the workflows in a minimal root of each Debian RELEASE given (trixie, sid, ...),
# made with mmdebstrap from the archive this machine's apt sources name, holding the
# packages of tests/packages and nothing else, on a clone of the commit under test. Run as
# root. Each root lies in a folder of its own below TMPDIR and is unmounted and removed
# afterwards, whatever the result.
#
# It runs in a mount namespace of its own whose mounts are all private, so that nothing it
# or mmdebstrap mounts reaches the host's namespace, even where / is a shared mount (as
# systemd makes it); and it removes its folder only when no mount is left below it
# (tests/releases/mounts.sh).
#
# WORKFLOWS (default: ci relocatable asan musl cross) says which workflows run in each.
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "tests/releases/run.sh: run as root; it mounts and enters the roots it makes" >&2
    exit 1
fi
if [ "$#" -eq 0 ]; then
    echo "usage: tests/releases/run.sh RELEASE..." >&2
    exit 2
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
workflows=${WORKFLOWS:-ci relocatable asan musl cross}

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
packages=$(grep -v '^#' "$source_dir/tests/packages" | paste -s -d, -)

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_releases_XXXXXXXXXX")
folder_remove_at_exit "$work"

for release in "$@"; do
    root="$work/$release"
    started=$(date +%s)
    echo "== Debian $release: a minimal root from $mirror"
    # The archive may serve a snapshot whose Release file is past its Valid-Until date.
    mmdebstrap --quiet --variant=apt --aptopt='Acquire::Check-Valid-Until "false"' \
        --include="$packages" "$release" "$root" "$mirror"
    # The clone lies at a path with a blank, as a newcomer's may.
    clone="/build/tolvane src/tolvane"
    mkdir -p "$root/build/tolvane src"
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        tar -C "$source_dir" --null -T - -cf - |
        { mkdir -p "$root$clone" && tar -C "$root$clone" -xf -; }
    # The tests bind files in private mount namespaces, which needs / to be a mount point
    # inside the root, and /proc, /dev and /sys.
    root_mount "$root" /dev /sys
    # shellcheck disable=SC2016 # expanded by the root's shell
    chroot "$root" sh -c '
        cmake --version | head -n 1; g++ --version | head -n 1; clang --version | head -n 1
        echo "pkgconf $(pkgconf --version), Meson $(meson --version), ninja $(ninja --version)"
        groff --version | head -n 1; cppcheck --version; qemu-aarch64 --version | head -n 1'
    made=$(date +%s)
    echo "== Debian $release: root made in $((made - started)) s"
    for workflow in $workflows; do
        before=$(date +%s)
        # shellcheck disable=SC2016 # expanded by the root's shell
        chroot "$root" env -i "PATH=/usr/local/bin:/usr/bin:/bin" HOME=/root LC_ALL=C.UTF-8 \
            sh -c 'cd "$1" && TOLVANE_NO_INSTALL=1 sh tests/run.sh "$2"' sh "$clone" "$workflow"
        echo "== Debian $release: the $workflow workflow took $(($(date +%s) - before)) s"
    done
    folder_remove "$root"
done
