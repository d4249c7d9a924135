#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs the given workflows (ci, cross, ...) once more as an ordinary user, to show that the
# suite needs no root: a throwaway account runs them in a copy of this tree that it owns,
# and the account and the copy are removed afterwards, whatever the result. Run as root,
# on a machine that allows unprivileged user namespaces, as Debian does.
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "tests/unprivileged/run.sh: run as root; it makes the ordinary user it runs as" >&2
    exit 1
fi
if [ "$#" -eq 0 ]; then
    echo "usage: tests/unprivileged/run.sh WORKFLOW..." >&2
    exit 2
fi

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
user=tvsuite$$
copy=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_unprivileged_XXXXXXXXXX")
made_user=no

cleanup() {
    rm -rf "$copy"
    if [ "$made_user" = yes ]; then
        userdel --remove "$user" 2>/dev/null || true
    fi
}
trap cleanup EXIT INT TERM

useradd --create-home --shell /bin/sh "$user"
made_user=yes

# The files a clone holds, as they are in the working tree, without build folders.
if [ -d "$source_dir/.git" ] && command -v git >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        tar -C "$source_dir" --null -T - -cf - | tar -C "$copy" -xf -
else
    (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -C "$copy" -xf -
fi
chown -R "$user:" "$copy"
chmod 0755 "$copy"

uid=$(id -u "$user")
gid=$(id -g "$user")
home=$(getent passwd "$user" | cut -d: -f6)
for workflow in "$@"; do
    echo "== the $workflow workflow as $user (uid $uid)"
    (cd "$copy" && setpriv --reuid="$uid" --regid="$gid" --init-groups --reset-env \
        env "HOME=$home" "PATH=/usr/local/bin:/usr/bin:/bin" \
        cmake --workflow --preset "$workflow")
done
