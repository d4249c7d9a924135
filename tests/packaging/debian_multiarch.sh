#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/packaging/debian_multiarch.sh FOLDER TARBALL NATIVE ACCOUNTS QEMU
#
# Builds the release tarball TARBALL for arm64 with Debian's cross toolchain
# (dpkg-buildpackage -aarm64 -Pcross,nocheck), in FOLDER, and runs lintian on it. Then
# installs the native .debs of the folder NATIVE (the build machine's tolvane-config and
# tolvane-dev) and the arm64 tolvane-dev side by side into one empty dpkg --root below
# FOLDER, in both orders: each install must succeed, with the C library as the only
# dependency the empty root lacks, and leave every file as its package has it. In each
# root, with the account files of ACCOUNTS in its etc, the build machine's
# aarch64-linux-gnu-tolvane-config must answer what the arm64 tolvane-config answers under
# QEMU on the same root, with the root in front of the -L directory only, and the native
# <triplet>-tolvane-config what the native tool answers. Removing either tolvane-dev must
# leave the other whole and answering.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
folder=$1
tarball=$2
native=$3
accounts=$4
qemu=$5
version=$(sed -n 's/^project(tolvane-config VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
# The packages' version is the Debian one, the upstream version with its Debian revision.
debversion=$(dpkg-parsechangelog -l "$source_dir/packaging/debian/changelog" -S Version)
jobs=$(nproc 2>/dev/null || echo 2)
native_arch=$(dpkg --print-architecture)
native_triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cross_triplet=aarch64-linux-gnu
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

mkdir -p "$folder/tmp"
TMPDIR="$folder/tmp"
export TMPDIR

# The arm64 build, its suite off, as a packager cross-builds: a build machine with the
# arm64 architecture added has libc6-dev:arm64, whose C library dpkg-shlibdeps finds by
# itself. This one need not have it: the cross toolchain's copy of the target's C library
# stands in for it, through the search path dpkg-shlibdeps reads.
tree="$folder/arm64/tolvane-config-$version"
mkdir -p "$folder/arm64"
tar -C "$folder/arm64" -xzf "$tarball"
cp -R "$source_dir/packaging/debian" "$tree/debian"
if ! (cd "$tree" && env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS -u MAKELEVEL \
    HOME=/nonexistent/tolvane-package-build DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
    LD_LIBRARY_PATH="/usr/$cross_triplet/lib" \
    dpkg-buildpackage -aarm64 -Pcross,nocheck -us -uc -b) >"$folder/arm64.log" 2>&1; then
    echo "the arm64 package build failed:" >&2
    cat "$folder/arm64.log" >&2
    exit 1
fi
if ! lintian --pedantic -I --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$folder"/arm64/*.changes >"$folder/lintian-arm64.log" 2>&1; then
    fail "lintian --pedantic -I found errors or warnings in the arm64 packages:"
    cat "$folder/lintian-arm64.log" >&2
fi

native_tool_deb=$(ls "$native"/tolvane-config_"$debversion"_"$native_arch".deb)
native_dev_deb=$(ls "$native"/tolvane-dev_"$debversion"_"$native_arch".deb)
cross_dev_deb=$(ls "$folder"/arm64/tolvane-dev_"$debversion"_arm64.deb)
cross_tool_deb=$(ls "$folder"/arm64/tolvane-config_"$debversion"_arm64.deb)

# The arm64 tool, for the reference answers under qemu: unpacked into a root of its own
# with the cross toolchain's C library where the target's loader looks.
reference="$folder/arm64-reference"
mkdir -p "$reference/etc"
dpkg-deb -x "$cross_tool_deb" "$reference"
ln -s "/usr/$cross_triplet/lib" "$reference/lib"
cp "$accounts/passwd" "$accounts/group" "$reference/etc/"

not_root=""
[ "$(id -u)" = 0 ] || not_root=--force-not-root

# dpkg ARGS... on ROOT, an empty database of the test's own. dpkg looks for ldconfig and
# start-stop-daemon on PATH before it installs anything, which an ordinary user's PATH
# need not reach.
on_root() {
    root=$1
    shift
    PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" dpkg --root="$root" --log=/dev/null $not_root "$@"
}

new_root() {
    mkdir -p "$1/var/lib/dpkg/updates" "$1/var/lib/dpkg/info" "$1/etc"
    : >"$1/var/lib/dpkg/status"
    on_root "$1" --add-architecture arm64
    cp "$accounts/passwd" "$accounts/group" "$1/etc/"
}

# Installs the .debs after ROOT; the empty root lacks only the C library.
install_into() {
    root=$1
    shift
    if ! on_root "$root" --force-depends -i "$@" >"$root.log" 2>&1; then
        fail "dpkg -i $* into $root:"
        cat "$root.log" >&2
        return
    fi
    if grep 'depends on' "$root.log" | grep -v 'depends on libc6 ' >&2; then
        fail "the packages in $root lack more than the C library"
    fi
}

# Every installed package's files as it has them.
verify() {
    if ! on_root "$1" -V >"$1.verify" 2>&1 || [ -s "$1.verify" ]; then
        fail "dpkg -V in $1 after $2:"
        cat "$1.verify" >&2
    fi
}

# What a command writes, both streams, and its status.
answer() {
    "$@" 2>&1 && echo "status 0" || echo "status $?"
}

# The build machine's tool for an architecture against that architecture's own: the
# arm64 tool under qemu on the reference root, the native one as it is.
compare_cross() {
    root=$1
    what=$2
    for args in "" --version "--version=0.73.2 --version=0.74" --ldflags --configfiles \
        "--configfiles --help --ldflags"; do
        # shellcheck disable=SC2086 # the arguments are split on purpose
        got=$(PKG_CONFIG_SYSROOT_DIR="$root" answer "$root/usr/bin/$cross_triplet-tolvane-config" $args)
        # shellcheck disable=SC2086
        want=$(answer "$qemu" -L "$reference" "$reference/usr/bin/tolvane-config" $args |
            sed "s|^-L|-L$root|")
        [ "$got" = "$want" ] ||
            fail "$cross_triplet-tolvane-config $args in $root $what: got
$got
where the arm64 tool under qemu gives
$want"
    done
}

compare_native() {
    root=$1
    what=$2
    for args in --version --ldflags; do
        got=$(PKG_CONFIG_SYSROOT_DIR="$root" answer "$root/usr/bin/$native_triplet-tolvane-config" $args)
        want=$(answer "$root/usr/bin/tolvane-config" $args | sed "s|^-L|-L$root|")
        [ "$got" = "$want" ] ||
            fail "$native_triplet-tolvane-config $args in $root $what: got
$got
where the native tool gives
$want"
    done
}

for order in native-first arm64-first; do
    root="$folder/root-$order"
    new_root "$root"
    if [ "$order" = native-first ]; then
        install_into "$root" "$native_tool_deb" "$native_dev_deb"
        install_into "$root" "$cross_dev_deb"
    else
        install_into "$root" "$native_tool_deb" "$cross_dev_deb"
        install_into "$root" "$native_dev_deb"
    fi
    verify "$root" "installing $order"
    count=$(on_root "$root" -l 'tolvane-dev:*' | grep -c '^ii')
    [ "$count" = 2 ] || fail "$order: $count tolvane-dev packages installed, not 2"
    compare_cross "$root" "($order)"
    compare_native "$root" "($order)"
done

# Removing either architecture's tolvane-dev leaves the other whole and answering.
on_root "$folder/root-native-first" -r "tolvane-dev:$native_arch" >/dev/null
verify "$folder/root-native-first" "removing tolvane-dev:$native_arch"
compare_cross "$folder/root-native-first" "after removing tolvane-dev:$native_arch"
on_root "$folder/root-arm64-first" -r tolvane-dev:arm64 >/dev/null
verify "$folder/root-arm64-first" "removing tolvane-dev:arm64"
if [ -e "$folder/root-arm64-first/usr/lib/$cross_triplet/tolvane-config/values" ]; then
    fail "removing tolvane-dev:arm64 left its values"
fi
compare_native "$folder/root-arm64-first" "after removing tolvane-dev:arm64"
[ "$failed" = 0 ] && echo "amd64 and arm64 side by side in both orders, each removable alone"
exit "$failed"
