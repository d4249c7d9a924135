#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/packaging/debian.sh FOLDER TARBALL DEBIAN_TARBALL
#
# Builds the release tarball TARBALL, signed (TARBALL.asc), as a Debian package the way
# Debian's build daemons do, in FOLDER, which it makes and fills: the tarball and its
# signature as the .orig.tar.gz and .orig.tar.gz.asc of a 3.0 (quilt) source package,
# with the debian/ folder that the release publishes packed in DEBIAN_TARBALL (debhelper
# 13, the two-line rules with hardening=+all, upstream/signing-key.asc, with which
# dpkg-source checks the signature), dpkg-buildpackage -us -uc with the package's tests on, HOME a folder that
# does not exist, and none of the caller's compiler flags (the package's come from
# dpkg-buildflags). A second, binary-only build of the same tarball at a folder of
# another length, with its tests off, must give the same .deb files byte for byte, and
# lintian --pedantic on the source and binary packages must find no error and no
# warning.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
folder=$1
tarball=$2
debian=$3
version=$(sed -n 's/^project(tolvane-config VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
jobs=$(nproc 2>/dev/null || echo 2)

for need in dpkg-buildpackage dh lintian; do
    command -v "$need" >/dev/null || {
        echo "tests/packaging/debian.sh: $need is not installed (Debian's dpkg-dev, debhelper, lintian)" >&2
        exit 1
    }
done

# The release tarball as the upstream tarball in FOLDER, with its signature, unpacked
# there with the debian/ folder.
lay_out() {
    mkdir -p "$1"
    cp "$tarball" "$1/tolvane-config_$version.orig.tar.gz"
    cp "$tarball.asc" "$1/tolvane-config_$version.orig.tar.gz.asc"
    tar -C "$1" -xzf "$1/tolvane-config_$version.orig.tar.gz"
    tar -C "$1/tolvane-config-$version" -xzf "$debian"
}

# dpkg-buildpackage in TREE with DEB_BUILD_OPTIONS and the further options ARGS; its log
# in LOG.
package_build() {
    tree=$1
    options=$2
    log=$3
    shift 3
    (cd "$tree" && env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS -u MAKELEVEL -u GNUPGHOME \
        HOME=/nonexistent/tolvane-package-build DEB_BUILD_OPTIONS="$options" \
        dpkg-buildpackage -us -uc "$@") >"$log" 2>&1
}

mkdir -p "$folder/tmp"
# Everything below the test's own folder: lintian leaves files in TMPDIR.
TMPDIR="$folder/tmp"
export TMPDIR
first="$folder/a"
second="$folder/a-second-folder-of-another-length"
lay_out "$first"
lay_out "$second"
status=0
package_build "$first/tolvane-config-$version" "parallel=$jobs" "$folder/first.log" &
first_pid=$!
package_build "$second/tolvane-config-$version" "parallel=$jobs nocheck" "$folder/second.log" -b ||
    status=$?
if [ "$status" -ne 0 ]; then
    wait "$first_pid" || true
    echo "the package build with its tests off failed:" >&2
    cat "$folder/second.log" >&2
    exit 1
fi
if ! wait "$first_pid"; then
    echo "the package build with its tests failed:" >&2
    cat "$folder/first.log" >&2
    # ninja test prints only the names of the tests that failed; their output is in
    # ctest's log.
    for log in "$first/tolvane-config-$version"/obj-*/Testing/Temporary/LastTest.log; do
        [ -f "$log" ] || continue
        sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (\(Failed\|Timeout\|SEGFAULT\|Exception\))$/\1/p' \
            "$folder/first.log" | while read -r name; do
            echo "== the output of $name, from $log:" >&2
            awk -v name="$name" '$0 ~ "^[0-9]+/[0-9]+ Test: " name "$" { on = 1 }
                on { print } on && $0 ~ "^\"" name "\" end time" { on = 0 }' "$log" >&2
        done
    done
    exit 1
fi
failed=0
# The package's suite ran, and ran every test that its configuration registers and does
# not disable (TOLVANE_TEST_ONLY, TOLVANE_TEST_LEAVE_OUT): a summary line alone would also
# read well for a suite of none, or one that a filter cut short.
summary=$(grep -E "tests passed|tests failed" "$folder/first.log" | tail -n 1)
ran=$(printf '%s\n' "$summary" | sed -n 's/.* out of \([0-9][0-9]*\)$/\1/p')
disabled=$(grep -c '[0-9] - [^ ]* (Disabled)$' "$folder/first.log" || true)
[ -z "$ran" ] || ran=$((ran + disabled))
registered=""
for dir in "$first/tolvane-config-$version"/obj-*; do
    [ -d "$dir" ] || continue
    registered=$(cd "$dir" && ctest -N | sed -n 's/^Total Tests: \([0-9][0-9]*\)$/\1/p')
done
if [ -z "$ran" ]; then
    echo "FAIL: the package build with its tests ran no test suite (no summary line in its log)" >&2
    failed=1
elif [ -n "${TOLVANE_TEST_ONLY:-}" ] && [ "$disabled" -eq 0 ]; then
    echo "FAIL: TOLVANE_TEST_ONLY did not reach the package's configure: no test is disabled" >&2
    failed=1
elif [ -z "$registered" ] || [ "$registered" -eq 0 ] || [ "$ran" != "$registered" ]; then
    echo "FAIL: the package's suite ran $ran tests, but its configuration registers ${registered:-none}" >&2
    failed=1
else
    echo "$summary: every test the package's configuration registers ($disabled disabled)"
fi

count=0
for deb in "$first"/*.deb; do
    name=${deb##*/}
    count=$((count + 1))
    if ! cmp -s "$deb" "$second/$name"; then
        echo "FAIL: $name differs between the package builds at $first and $second" >&2
        failed=1
    fi
done
if [ "$count" -eq 0 ]; then
    echo "FAIL: the package build made no .deb" >&2
    failed=1
fi
echo "$count .deb files, the same bytes from both folders"

# The source package was checked against the upstream signature and carries it.
if ! grep -q "dpkg-source: info: verifying .*orig.tar.gz.asc" "$folder/first.log"; then
    echo "FAIL: dpkg-source did not check the upstream tarball's signature" >&2
    failed=1
fi
if ! grep -q "^ [0-9a-f]* [0-9]* tolvane-config_$version.orig.tar.gz.asc\$" "$first"/*.dsc; then
    echo "FAIL: the source package does not carry the upstream signature" >&2
    failed=1
fi
changes=$(ls "$first"/*.changes)
# A first upload to Debian closes its ITP bug, whose number only the Debian maintainer
# has: the one entry of a recipe to copy can close none.
if ! lintian --pedantic -I --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$changes" >"$folder/lintian.log" 2>&1; then
    echo "FAIL: lintian --pedantic -I found errors or warnings:" >&2
    cat "$folder/lintian.log" >&2
    failed=1
else
    echo "lintian --pedantic -I: $(grep -c . "$folder/lintian.log" || true) lines, no error, no warning"
    cat "$folder/lintian.log"
fi
exit "$failed"
