#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The whole test suite, as the README gives it: installs the Debian packages of
# tests/packages (as root, unless TOLVANE_NO_INSTALL=1), then runs each workflow, each of
# which configures, builds and tests in build/<workflow>, then the ci workflow under
# Fedora's and Arch's package build flags, and, as root, checks that the
# ordinary-user run leaves nothing behind and runs the ci and cross workflows once more as
# an ordinary user. With WORKFLOW arguments, runs only those.
set -eu
cd "$(dirname "$0")/.."

if [ "${TOLVANE_NO_INSTALL:-0}" != 1 ]; then
    # shellcheck disable=SC2046 # one word per package
    apt-get update && apt-get install -y $(grep -v '^#' tests/packages)
fi

if [ "$#" -gt 0 ]; then
    workflows="$*"
    unprivileged=no
else
    workflows="ci relocatable asan musl cross fuzz"
    unprivileged=yes
    # As root, the ci workflow runs again as an ordinary user at the end, with its
    # whole-suite repeats: the package build, which distributions run as an ordinary
    # user, and the hosted copy. Here it runs once without them (ci-core).
    if [ "$(id -u)" -eq 0 ]; then
        workflows="ci-core relocatable asan musl cross fuzz"
    fi
fi
for workflow in $workflows; do
    echo "== the $workflow workflow"
    cmake --workflow --preset "$workflow"
done
if [ "$#" -eq 0 ]; then
    # As packagers run it: the ci workflow with other distributions' build flags (the
    # Debian package build in the ci workflow has Debian's).
    sh tests/packaging/flags.sh fedora arch
fi
if [ "$unprivileged" = yes ] && [ "$(id -u)" -eq 0 ]; then
    echo "== the ordinary-user run, checked"
    sh tests/unprivileged/check.sh
    sh tests/unprivileged/run.sh ci cross
fi
