#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/packaging/debian.sh FOLDER TARBALL
#
# Builds the release tarball TARBALL as a Debian package the way Debian's build daemons
# do, in FOLDER, which it makes and fills: the debian/ of packaging/debian (debhelper 13,
# the two-line rules with hardening=+all), dpkg-buildpackage -us -uc -b with the
# package's tests on, HOME a folder that does not exist, and none of the caller's
# compiler flags (the package's come from dpkg-buildflags). A second build of the same
# tarball at a folder of another length, with its tests off, must give the same .deb
# files byte for byte, and lintian --pedantic must find no error and no warning.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
folder=$1
tarball=$2
version=$(sed -n 's/^project(tolvane-config VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
jobs=$(nproc 2>/dev/null || echo 2)

for need in dpkg-buildpackage dh lintian; do
    command -v "$need" >/dev/null || {
        echo "tests/packaging/debian.sh: $need is not installed (Debian's dpkg-dev, debhelper, lintian)" >&2
        exit 1
    }
done

# The release tarball unpacked in FOLDER, with the debian/ of packaging/debian.
lay_out() {
    mkdir -p "$1"
    tar -C "$1" -xzf "$tarball"
    cp -R "$source_dir/packaging/debian" "$1/tolvane-config-$version/debian"
}

# dpkg-buildpackage in TREE with DEB_BUILD_OPTIONS; its log in LOG.
package_build() {
    (cd "$1" && env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS -u MAKELEVEL \
        HOME=/nonexistent/tolvane-package-build DEB_BUILD_OPTIONS="$2" \
        dpkg-buildpackage -us -uc -b) >"$3" 2>&1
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
package_build "$second/tolvane-config-$version" "parallel=$jobs nocheck" "$folder/second.log" ||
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

changes=$(ls "$first"/*.changes)
if ! lintian --pedantic -I --fail-on error,warning "$changes" >"$folder/lintian.log" 2>&1; then
    echo "FAIL: lintian --pedantic -I found errors or warnings:" >&2
    cat "$folder/lintian.log" >&2
    failed=1
else
    echo "lintian --pedantic -I: $(grep -c . "$folder/lintian.log" || true) lines, no error, no warning"
    cat "$folder/lintian.log"
fi
exit "$failed"
