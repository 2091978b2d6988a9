#!/bin/sh
# Checks the Debian package that `make package` built: lintian finds no error (its whole
# report is shown, warnings included), the package holds exactly the tree that
# `cmake --install --prefix /usr` installs, file for file and byte for byte, that tree passes
# the checks of an installation, its version is the project's with the Debian release it is
# built on (1.0~deb12), and its dependencies, found by dpkg-shlibdeps, name freeglut, GLU and
# OpenGL.
# Usage: tests/package/check-package.sh BUILD_DIR
set -eu

build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/tests/package/common.sh"

version=$(project_version "$build")
deb=$(package_file "$build")
[ -f "$deb" ] || fail "no package $deb: run make package"
echo "check-package: $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# lintian's whole report; errors fail.
status=0
lintian --fail-on error --display-info --pedantic "$deb" >"$work/lintian" 2>&1 || status=$?
echo "check-package: lintian:"
grep -v '^running with root' "$work/lintian" | sed 's/^/  /'
[ $status = 0 ] || fail "lintian reports errors (status $status)"

[ "$(dpkg-deb -f "$deb" Package)" = robot ] || fail "the package is not called robot"
# The project's version, and on Debian the release it is built on, as backports are named
# (1.0~deb12 on Debian 12); the file is named by it.
expected=$version
os_id=$(. /etc/os-release && echo "${ID:-}")
os_version=$(. /etc/os-release && echo "${VERSION_ID:-}")
[ "$os_id" != debian ] || [ -z "$os_version" ] || expected="$version~deb$os_version"
[ "$(dpkg-deb -f "$deb" Version)" = "$expected" ] ||
    fail "the package's version $(dpkg-deb -f "$deb" Version) is not $expected"
[ "$(basename "$deb")" = "robot_${expected}_$(dpkg --print-architecture).deb" ] ||
    fail "the package's file $(basename "$deb") is not named for version $expected"

# Dependencies: freeglut's library, GLU and an OpenGL library, as dpkg-shlibdeps found them.
depends=$(dpkg-deb -f "$deb" Depends)
echo "check-package: Depends: $depends"
names=$(echo "$depends" | sed 's/[,|]/\n/g' | sed 's/^ *//; s/ .*//')
for library in 'libglut[0-9.]*' 'libglu1\(-mesa\)\?' 'libgl1\|libopengl0' 'libc6'; do
    echo "$names" | grep -qx "$library" || fail "the dependencies name no $library: $depends"
done

# The package's contents are the installed tree under /usr, file for file and byte for byte.
dpkg-deb -x "$deb" "$work/package"
DESTDIR="$work/install" cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
diff -r "$work/install" "$work/package" >"$work/contents.diff" ||
    fail "the package does not hold the installed tree:
$(cat "$work/contents.diff")"
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./usr/||' | sort >"$work/listed"
expected_tree | sort >"$work/expected"
diff -u "$work/expected" "$work/listed" >"$work/listed.diff" ||
    fail "the package's files are not the expected ones:
$(cat "$work/listed.diff")"

check_man_pages "$work/package/usr" /usr "$version"
check_desktop_entry "$work/package/usr" /usr
check_icons "$work/package/usr"

echo "check-package: the package is sound"
