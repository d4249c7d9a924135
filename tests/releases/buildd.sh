#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/releases/buildd.sh RELEASE ROOT MIRROR
#
# The Debian package built as a build daemon builds it, for run.sh's buildd-RELEASE: a
# root of Debian RELEASE at ROOT made with mmdebstrap --variant=buildd from MIRROR
# (essential packages, apt and build-essential), then what apt-get build-dep installs
# from packaging/debian/control and nothing else, and dpkg-buildpackage -us -uc -b with
# the package's tests on, as nobody, from the release tarball. So a package that
# Build-Depends lacks fails the package's own suite here, where every other run has the
# whole of tests/packages. A chroot makes no user namespace, so the tests that need one
# or root (the label root-or-userns) are left out, and counted. run.sh starts it in the
# private mount namespace it made, and in a PID namespace of its own; it removes ROOT
# afterwards whatever happened here.
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/releases/mounts.sh
. "$source_dir/tests/releases/mounts.sh"
release=$1
root=$2
mirror=$3

if [ -z "${TOLVANE_RELEASES_NAMESPACE:-}" ] ||
    awk '$5 == "/" && / shared:/ { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "tests/releases/buildd.sh: run it through tests/releases/run.sh" >&2
    exit 1
fi

version=$(sed -n 's/^project(tolvane-config VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s)
echo "== Debian $release, as a build daemon builds: a minimal root from $mirror"
mmdebstrap --quiet --variant=buildd --aptopt='Acquire::Check-Valid-Until "false"' \
    "$release" "$root" "$mirror"

# The release tarball, as the package build starts from it, with packaging/debian.
build=/build/tolvane
mkdir -p "$root$build"
cmake "-DSOURCE_DIR=$source_dir" "-DOUT_DIR=$root$build" -DNAME=tolvane-config \
    "-DVERSION=$version" -P "$source_dir/cmake/dist.cmake" >/dev/null
rm -rf "$root$build/dist-stage"
tar -C "$root$build" -xzf "$root$build/tolvane-config-$version.tar.gz"
tree="$build/tolvane-config-$version"
cp -R "$source_dir/packaging/debian" "$root$tree/debian"
# nobody builds in it, as a build daemon's own user does.
chown -R 65534:65534 "$root$build"

root_mount "$root" /dev /sys
# shellcheck disable=SC2016 # expanded by the root's shell
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive sh -c '
    apt-get -o Acquire::Check-Valid-Until=false update -qq &&
    apt-get build-dep -qq -y --no-install-recommends "$1" >/dev/null' sh "$tree"
made=$(date +%s)
echo "== Debian $release, as a build daemon builds: root and build-dep in $((made - started)) s"

# A build daemon's environment: HOME that does not exist, no compiler flags of the
# caller's (dpkg-buildflags gives the package's), parallel jobs from DEB_BUILD_OPTIONS.
status=0
# shellcheck disable=SC2016 # expanded by the root's shell
chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    HOME=/nonexistent/tolvane-buildd TMPDIR=/tmp "DEB_BUILD_OPTIONS=parallel=$jobs" \
    TOLVANE_TEST_LEAVE_OUT=root-or-userns \
    sh -c 'cd "$1" && dpkg-buildpackage -us -uc -b' sh "$tree" \
    >"$root$build/build.log" 2>&1 || status=$?
echo "== Debian $release, as a build daemon builds: dpkg-buildpackage took $(($(date +%s) - made)) s"
if [ "$status" -ne 0 ]; then
    tail -n 200 "$root$build/build.log"
    echo "tests/releases/buildd.sh: dpkg-buildpackage failed in the $release root (status $status)" >&2
    exit 1
fi
summary=$(grep -E "tests passed|tests failed" "$root$build/build.log" | tail -n 1)
left_out=$(grep -c '(Disabled)$' "$root$build/build.log" || true)
if [ -z "$summary" ]; then
    tail -n 50 "$root$build/build.log"
    echo "tests/releases/buildd.sh: the package build ran no test suite" >&2
    exit 1
fi
set -- "$root$build"/tolvane-config_*.deb
if [ ! -f "$1" ]; then
    echo "tests/releases/buildd.sh: the package build made no tolvane-config .deb" >&2
    exit 1
fi
echo "== Debian $release, as a build daemon builds: ${1##*/}; $summary; $left_out left out (root-or-userns)"
