#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: tests/packaging/flags.sh DISTRIBUTION...
#
# Runs the ci workflow once for each DISTRIBUTION (debian, arch, fedora, opensuse, alpine)
# with the compiler and linker flags that its package build exports as CFLAGS, CXXFLAGS
# and LDFLAGS, as a packager's build runs the suite; all of them at once, each in a copy
# of this tree of its own below TMPDIR, which is removed afterwards. Left out are the
# Debian package build, which sets Debian's flags itself, and the suite's second runs of
# the same tests (hosted_account_present, memcheck_*, and the dist tests, whose tarball the
# flags do not touch and whose distcheck runs the suite again). Prints the log of each that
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
cd "$(dirname "$0")/../.."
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

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_flags_XXXXXXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
for signal in HUP INT TERM; do
    # shellcheck disable=SC2064 # the signal is meant to be fixed now
    trap "rm -rf --one-file-system '$work'; trap - $signal EXIT; kill -s $signal \$\$" "$signal"
done

pids=""
for distribution in "$@"; do
    tree="$work/$distribution"
    mkdir "$tree"
    if [ -d .git ] && command -v git >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - |
            tar -C "$tree" -xf -
    else
        tar --exclude=./build -cf - . | tar -C "$tree" -xf -
    fi
    flags_for "$distribution"
    echo "== the $workflow workflow with $distribution's flags"
    echo "   CXXFLAGS=$CXXFLAGS"
    echo "   LDFLAGS=$LDFLAGS"
    # The workflow's steps, less what the flags cannot change: the Debian package build,
    # which sets its own, and the runs of the same tests again (the suite from a copy at
    # a path with a blank, under memcheck, and from the tarball), which keep CI within
    # its time.
    (cd "$tree" && export CFLAGS CXXFLAGS LDFLAGS &&
        cmake --preset "$workflow" -DTOLVANE_TEST_PACKAGE=OFF -DTOLVANE_TEST_DIST=OFF &&
        cmake --build --preset "$workflow" &&
        ctest --preset "$workflow" -E '^(hosted_account_present|memcheck_)') \
        >"$work/$distribution.log" 2>&1 &
    pids="$pids $!"
done

failed=""
for pid in $pids; do
    distribution=$1
    shift
    if wait "$pid"; then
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
