#!/bin/sh
# Packs the release of the version in CMakeLists.txt's project() line into RELEASE_DIR, from the
# artifacts the builds made: the Debian package, the Windows zip, the web page's site (zipped
# with LICENSE), the committed source (git archive of HEAD), and their SHA-256 checksums.
# Usage: tools/scripts/release.sh RELEASE_DIR BUILD_DIR WINDOWS_DIR WEB_SITE
set -eu
if [ $# -ne 4 ]; then
    echo "Usage: tools/scripts/release.sh RELEASE_DIR BUILD_DIR WINDOWS_DIR WEB_SITE" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
release=$1 build=$2 windows=$3 site=$4
version=$(sed -n 's/^project.robot VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
deb=robot_${version}_${arch}.deb
zip=robot-${version}-windows-x86_64.zip
web=robot-${version}-web
tarball=robot-${version}.tar.gz

rm -rf "$release"
mkdir -p "$release/web/$web"
cp "$build/$deb" "$windows/$zip" "$release/"
cp -R "$site/." "$top/LICENSE" "$release/web/$web/"
(cd "$release/web" && cmake -E tar cf "../$web.zip" --format=zip "$web")
rm -rf "$release/web"
git -C "$top" archive --format=tar.gz --prefix="robot-$version/" -o "$(cd "$release" && pwd)/$tarball" HEAD
(cd "$release" && sha256sum "$deb" "$zip" "$web.zip" "$tarball" > SHA256SUMS)
echo "make release: written to $release/"
