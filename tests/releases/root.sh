#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/releases/root.sh RELEASE ROOT MIRROR
#
# One release for run.sh: makes a minimal root of Debian RELEASE at ROOT with mmdebstrap
# from MIRROR, holding the packages of tests/packages, copies the clone into it, mounts
# what the tests need and runs the workflows of WORKFLOWS there, then takes the root away.
# run.sh starts it in the private mount namespace it made, and in a PID namespace of its
# own, so that ending it ends every process it started; run.sh removes ROOT afterwards
# whatever happened here.
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/releases/mounts.sh
. "$source_dir/tests/releases/mounts.sh"
release=$1
root=$2
mirror=$3

# It mounts: never outside run.sh's namespace, where / would be shared with the machine's.
if [ -z "${TOLVANE_RELEASES_NAMESPACE:-}" ] ||
    awk '$5 == "/" && / shared:/ { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "tests/releases/root.sh: run it through tests/releases/run.sh" >&2
    exit 1
fi

packages=$(grep -v '^#' "$source_dir/tests/packages" | paste -s -d, -)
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
# What a release's own toolchain can change: ci-core, its compilers' warnings as errors,
# its CMake, Meson, pkgconf, valgrind, groff and linters; musl, its musl and the
# static-pie link; cross, its aarch64 compiler and qemu. The relocatable workflow is a
# build setting of the project's, which the host's run proves; the sanitizers run in sid
# alone, the newest of them, as they find faults of the code rather than of the release.
# The host's run makes the ci workflow's package builds (ci-core leaves them out).
workflows="ci-core musl cross"
if [ "$release" = sid ]; then
    workflows="ci-core asan musl cross"
fi
for workflow in ${WORKFLOWS:-$workflows}; do
    before=$(date +%s)
    # shellcheck disable=SC2016 # expanded by the root's shell
    chroot "$root" env -i "PATH=/usr/local/bin:/usr/bin:/bin" HOME=/root LC_ALL=C.UTF-8 \
        sh -c 'cd "$1" && TOLVANE_NO_INSTALL=1 sh tests/run.sh "$2"' sh "$clone" "$workflow"
    echo "== Debian $release: the $workflow workflow took $(($(date +%s) - before)) s"
done
folder_remove "$root"
