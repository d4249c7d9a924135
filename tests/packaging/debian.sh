#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/packaging/debian.sh FOLDER
#
# Builds this tree as a Debian package the way Debian's build daemons do, in FOLDER, which
# it makes and fills: a minimal debian/ of its own (debhelper 13, the rules with
# hardening=+all and ctest as parallel as the build, native format), dpkg-buildpackage -us -uc -b with the package's tests
# on, HOME a folder that does not exist, and none of the caller's compiler flags (the
# package's come from dpkg-buildflags). A second build of the same tree at a folder of
# another length, with its tests off, must give the same .deb files byte for byte, and
# lintian --pedantic must find no error and no warning.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
folder=$1
version=$(sed -n 's/^project(tolvane-config VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
jobs=$(nproc 2>/dev/null || echo 2)

for need in dpkg-buildpackage dh lintian; do
    command -v "$need" >/dev/null || {
        echo "tests/packaging/debian.sh: $need is not installed (Debian's dpkg-dev, debhelper, lintian)" >&2
        exit 1
    }
done

# A tree with the debian/ that a packager would write.
lay_out() {
    tree="$1/tolvane-config-$version"
    mkdir -p "$tree"
    if [ -d "$source_dir/.git" ] && command -v git >/dev/null 2>&1; then
        git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
            tar -C "$source_dir" --null -T - -cf - | tar -C "$tree" -xf -
    else
        (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -C "$tree" -xf -
    fi
    mkdir -p "$tree/debian/source"
    echo "3.0 (native)" >"$tree/debian/source/format"
    cat >"$tree/debian/changelog" <<EOF
tolvane-config ($version) unstable; urgency=medium

  * Built by the project's test suite.

 -- Tolvane Maintainers <maintainers@tolvane.invalid>  Sat, 19 Dec 2026 00:00:00 +0000
EOF
    cat >"$tree/debian/control" <<'EOF'
Source: tolvane-config
Section: libdevel
Priority: optional
Maintainer: Tolvane Maintainers <maintainers@tolvane.invalid>
Build-Depends: debhelper-compat (= 13), cmake (>= 3.25), ninja-build,
 libgtest-dev <!nocheck>, libnss-wrapper <!nocheck>, python3 <!nocheck>
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: tolvane-config
Architecture: any
Depends: ${shlibs:Depends}, ${misc:Depends}
Description: reports how the Tolvane authentication library is installed
 tolvane-config tells software that builds against the Tolvane authentication
 library which version is installed, how to link against it, and where its
 configuration files and mail account are. The package also holds tolvane.pc
 and the CMake package Tolvane.
EOF
    cat >"$tree/debian/copyright" <<'EOF'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tolvane-config

Files: *
Copyright: 2026 the tolvane-config developers
License: BSD-2-Clause
EOF
    sed -n '/^Redistribution/,$p' "$tree/LICENSE" | sed 's/^$/./; s/^/ /' >>"$tree/debian/copyright"
    # debhelper hands DEB_BUILD_OPTIONS' parallel=N to make's ctest but not to ninja's
    # test target, which would run the suite one test at a time; ctest reads it here.
    cat >"$tree/debian/rules" <<'EOF'
#!/usr/bin/make -f
export DEB_BUILD_MAINT_OPTIONS = hardening=+all
ifneq (,$(filter parallel=%,$(DEB_BUILD_OPTIONS)))
export CTEST_PARALLEL_LEVEL = $(patsubst parallel=%,%,$(filter parallel=%,$(DEB_BUILD_OPTIONS)))
endif
%:
	dh $@ --buildsystem=cmake+ninja
EOF
    chmod 0755 "$tree/debian/rules"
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
grep -E "tests passed|tests failed" "$folder/first.log" | tail -n 1

failed=0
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
