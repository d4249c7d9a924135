#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The whole test suite, as the README gives it: installs the Debian packages of
# tests/packages (as root, unless TOLVANE_NO_INSTALL=1), then runs each workflow, each of
# which configures, builds and tests in build/<workflow>, then the ci workflow under
# Fedora's and Arch's package build flags, and, as root, checks that the
# ordinary-user run leaves nothing behind and runs the ci and cross workflows once more as
# an ordinary user. With WORKFLOW arguments, runs only those.
#
# A failed set-up stops the run at once. After it, every step runs whatever an earlier
# one did, so that one failure hides no other result; the run ends with the list of the
# steps that failed, and status 1 if any did. ctest runs as many tests at once as the
# machine has processors, unless CTEST_PARALLEL_LEVEL says otherwise: each workflow's
# configure counts them out to its test preset (tests/labels.cmake), and the steps that
# are no workflow read the variable.
#
# After each workflow it lists the tests that it skipped, each with the line that says
# why, and fails the workflow where a test was skipped for want of something that
# tests/need.sh finds on this machine (as root on Debian 12 with tests/packages, every
# need is met, and nothing is skipped).
set -eu
cd "$(dirname "$0")/.."

if [ "${TOLVANE_NO_INSTALL:-0}" != 1 ]; then
    # Each command on its own: set -e passes over a failure on the left of &&.
    if ! apt-get update; then
        echo "tests/run.sh: apt-get update failed; nothing was run" >&2
        exit 1
    fi
    # shellcheck disable=SC2046 # one word per package
    if ! apt-get install -y $(grep -v '^#' tests/packages); then
        echo "tests/run.sh: installing tests/packages failed; nothing was run" >&2
        exit 1
    fi
fi

if [ -z "${CTEST_PARALLEL_LEVEL:-}" ]; then
    CTEST_PARALLEL_LEVEL=$(nproc 2>/dev/null || echo 2)
fi
export CTEST_PARALLEL_LEVEL

failed=""
# Runs the command after NAME, and notes NAME when it fails.
step() {
    name=$1
    shift
    echo "== $name"
    if ! "$@"; then
        echo "== $name: FAILED" >&2
        failed="$failed
    $name"
    fi
}

if [ "$#" -gt 0 ]; then
    workflows="$*"
    all=no
else
    workflows="ci relocatable asan musl cross fuzz"
    all=yes
    # As root, the ci workflow runs again as an ordinary user at the end, with the
    # package builds, which distributions run as an ordinary user, and the end-to-end
    # suites with the account present. Here it runs once without them (ci-core).
    if [ "$(id -u)" -eq 0 ]; then
        workflows="ci-core relocatable asan musl cross fuzz"
    fi
fi
# The tests that the last run of the workflow $1 skipped, from the JUnit file its test
# preset writes: a line each, the test's name, a tab, and the first line of its output
# that says "skipped" (tests/need.sh's line), or else ctest's reason.
skipped_tests() {
    junit="build/$1/Testing/junit.xml"
    if [ ! -f "$junit" ]; then
        return 0
    fi
    awk '
        function text(s) {
            gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
            gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
            return s
        }
        /<testcase / {
            name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
            skipped = 0; reason = ""; said = ""; inside = 0
        }
        /<skipped / {
            skipped = 1
            reason = $0; sub(/.*<skipped message="/, "", reason); sub(/".*/, "", reason)
        }
        /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
        inside && said == "" && /[Ss]kipped/ { said = $0; sub(/<\/system-out>.*/, "", said) }
        /<\/system-out>/ { inside = 0 }
        /<\/testcase>/ && skipped {
            printf "%s\t%s\n", text(name), text(said != "" ? said : reason)
        }
    ' "$junit"
}

# Lists what the workflow $1 skipped, and notes a failure where a test was skipped for
# want of a need that this machine has.
check_skipped() {
    list=$(skipped_tests "$1")
    if [ -z "$list" ]; then
        return 0
    fi
    echo "== the $1 workflow skipped:"
    tab=$(printf '\t')
    while IFS=$tab read -r name reason; do
        echo "    $name: $reason"
        need=$(printf '%s\n' "$reason" | sed -n 's/^tolvane-test skipped: needs \([a-z-]*\): .*/\1/p')
        if [ -n "$need" ] && sh tests/need.sh "$need" 2>/dev/null; then
            echo "== the $1 workflow: $name was skipped for want of $need, which this machine has" >&2
            failed="$failed
    the $1 workflow: $name skipped, but this machine has $need"
        fi
    done <<EOF
$list
EOF
}

for workflow in $workflows; do
    rm -f "build/$workflow/Testing/junit.xml"
    step "the $workflow workflow" cmake --workflow --preset "$workflow"
    check_skipped "$workflow"
done
if [ "$all" = yes ]; then
    # As packagers run it: the ci workflow with other distributions' build flags (the
    # Debian package build in the ci workflow has Debian's).
    step "the ci workflow with Fedora's and Arch's flags" sh tests/packaging/flags.sh fedora arch
fi
if [ "$all" = yes ] && [ "$(id -u)" -eq 0 ]; then
    step "the check of the ordinary-user run" sh tests/unprivileged/check.sh
    step "the ci and cross workflows as an ordinary user" sh tests/unprivileged/run.sh ci cross
fi

if [ -n "$failed" ]; then
    echo "tests/run.sh: these failed:$failed" >&2
    exit 1
fi
echo "== every step passed"
