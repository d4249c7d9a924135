#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: packaging/publish.sh DIST [KEY]
#
# Writes the recipes that are uploaded beside a release into DIST/recipes, from those of
# packaging/ and what only the release knows: the tarball's sum and the release key. DIST
# holds tolvane-config-<version>.tar.gz with its .sha256 and .asc; KEY is the release
# key's public part, packaging/release-key.asc unless given. The tarball must match its
# sum and its signature must be the key's, or nothing is written:
#
#   recipes/tolvane-config-release-key.asc  the key, for packagers to check and import
#   recipes/arch/PKGBUILD                   sha256sums and validpgpkeys filled in
#   recipes/rpm/                            the recipe, its rpmlintrc and the key (Source2)
#   recipes/debian/                         with upstream/signing-key.asc, and the
#   recipes/tolvane-config-<version>-debian.tar.gz  same folder packed to upload
set -eu
here=$(cd "$(dirname "$0")" && pwd)
die() {
    echo "packaging/publish.sh: $*" >&2
    exit 1
}
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    die "usage: packaging/publish.sh DIST [KEY]"
fi
dist=$1
key=${2:-$here/release-key.asc}
version=$(sed -n 's/^project(tolvane-config VERSION \([0-9.]*\) .*/\1/p' "$here/../CMakeLists.txt")
release=tolvane-config-$version
[ -n "$version" ] || die "no version in $here/../CMakeLists.txt"
for file in "$release.tar.gz" "$release.tar.gz.sha256" "$release.tar.gz.asc"; do
    [ -f "$dist/$file" ] || die "$dist has no $file"
done
[ -f "$key" ] || die "no release key at $key"

# One primary key, whose fingerprint the PKGBUILD names.
fingerprints=$(gpg --batch --with-colons --show-keys "$key" 2>/dev/null |
    awk -F: '$1 == "pub" { primary = 1; next } $1 == "fpr" && primary { print $10; primary = 0 }') ||
    true
case $fingerprints in
"") die "$key holds no OpenPGP key" ;;
*[!0-9A-F]*) die "$key holds more than one key: $(echo "$fingerprints" | tr '\n' ' ')" ;;
esac
fingerprint=$fingerprints

(cd "$dist" && sha256sum --check --quiet "$release.tar.gz.sha256") ||
    die "$release.tar.gz does not match $release.tar.gz.sha256"
sum=$(sed -n "s/^\([0-9a-f]\{64\}\)  $release\\.tar\\.gz\$/\\1/p" "$dist/$release.tar.gz.sha256")
[ -n "$sum" ] || die "$release.tar.gz.sha256 holds no sum of $release.tar.gz"

# gpgv with a keyring of the release key alone: a signature by any other key, trusted or
# not, fails.
out=$dist/recipes
rm -rf "$out"
keyring=$dist/.release-key.gpg
gpg --batch --dearmor <"$key" >"$keyring"
if ! log=$(gpgv --keyring "$keyring" "$dist/$release.tar.gz.asc" "$dist/$release.tar.gz" 2>&1); then
    rm -f "$keyring"
    echo "$log" >&2
    die "$release.tar.gz.asc is not a signature of $release.tar.gz by $fingerprint"
fi
rm -f "$keyring"

mkdir -p "$out/arch" "$out/rpm"

cp "$key" "$out/tolvane-config-release-key.asc"
sed -e "s/^sha256sums=.*/sha256sums=('$sum' 'SKIP')/" \
    -e "s/^validpgpkeys=.*/validpgpkeys=('$fingerprint')/" \
    "$here/arch/PKGBUILD" >"$out/arch/PKGBUILD"
if ! grep -q "^sha256sums=('$sum' 'SKIP')\$" "$out/arch/PKGBUILD" ||
    ! grep -q "^validpgpkeys=('$fingerprint')\$" "$out/arch/PKGBUILD"; then
    rm -rf "$out"
    die "packaging/arch/PKGBUILD has no sha256sums=... or validpgpkeys=... line to fill in"
fi
cp "$here/rpm/tolvane-config.spec" "$here/rpm/tolvane-config.rpmlintrc" "$out/rpm/"
cp "$key" "$out/rpm/tolvane-config-release-key.asc"
cp -R "$here/debian" "$out/debian"
mkdir -p "$out/debian/upstream"
cp "$key" "$out/debian/upstream/signing-key.asc"
# The folder as one file to upload, the same bytes from the same recipes: every file
# dated as the changelog's latest entry, as dpkg dates what it builds.
when=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$out/debian/changelog" | head -n 1)
[ -n "$when" ] || die "packaging/debian/changelog has no dated entry"
tar -C "$out" --sort=name --owner=0 --group=0 --numeric-owner --mtime="$when" -cf - debian |
    gzip -n >"$out/$release-debian.tar.gz"
echo "$out: the recipes of $release, sha256 $sum, release key $fingerprint"
