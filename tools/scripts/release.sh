#!/bin/sh
# Packs the release of the version in CMakeLists.txt's project() line into RELEASE_DIR, from the
# artifacts the builds made: a Debian package for each release (this machine's from BUILD_DIR,
# robot_1.0~deb12_amd64.deb, and those of the other releases, built in their own systems, from
# each DEB_DIR), the Windows zip, the web page's site (zipped with LICENSE), the committed
# source (git archive of HEAD), and their SHA-256 checksums.
# Usage: tools/scripts/release.sh RELEASE_DIR BUILD_DIR WINDOWS_DIR WEB_SITE [DEB_DIR...]
set -eu
if [ $# -lt 4 ]; then
    echo "Usage: tools/scripts/release.sh RELEASE_DIR BUILD_DIR WINDOWS_DIR WEB_SITE" \
        "[DEB_DIR...]" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
release=$1 build=$2 windows=$3 site=$4
shift 4
version=$(sed -n 's/^project.robot VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
zip=robot-${version}-windows-x86_64.zip
web=robot-${version}-web
tarball=robot-${version}.tar.gz

# This machine's package, as CMake named it, and the one package of this version in each
# DEB_DIR.
debs=$build/$(sed -n 's/^ROBOT_PACKAGE_FILE:INTERNAL=//p' "$build/CMakeCache.txt")
for folder in "$@"; do
    found=$(find "$folder" -maxdepth 1 -name "robot_${version}~*_${arch}.deb" 2>/dev/null)
    if [ "$(echo "$found" | grep -c .)" != 1 ]; then
        echo "release: $folder should hold one robot_${version}~*_${arch}.deb; it holds: $found" >&2
        exit 1
    fi
    debs="$debs $found"
done

rm -rf "$release"
mkdir -p "$release/web/$web"
# shellcheck disable=SC2086
cp $debs "$windows/$zip" "$release/"
cp -R "$site/." "$top/LICENSE" "$release/web/$web/"
(cd "$release/web" && cmake -E tar cf "../$web.zip" --format=zip "$web")
rm -rf "$release/web"
git -C "$top" archive --format=tar.gz --prefix="robot-$version/" -o "$(cd "$release" && pwd)/$tarball" HEAD
names=""
for deb in $debs; do names="$names $(basename "$deb")"; done
# shellcheck disable=SC2086
(cd "$release" && sha256sum $names "$zip" "$web.zip" "$tarball" > SHA256SUMS)
echo "make release: written to $release/"
