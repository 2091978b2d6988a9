#!/bin/sh
# Installs the build into a DESTDIR with its own prefix and checks the tree: every file in its
# place and no other, the shipped files as in data/, the man pages render without a warning,
# the desktop entry is valid and starts the viewer in the installed data directory, the icons
# are PNGs of their sizes, robot-import says the project's version, and no file names the
# source or build tree.
# Usage: tests/package/check-install.sh BUILD_DIR
set -eu

build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/tests/package/common.sh"
version=$(project_version "$build")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/robot-test
dest="$work/dest"
# Stripped, as a package is: debugging information names the source files.
DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
root="$dest$prefix"

# Every file in its place, and nothing else (no test or benchmark program).
expected_tree | sort >"$work/expected"
(cd "$root" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" >"$work/tree.diff" ||
    fail "the installed files are not the expected ones:
$(cat "$work/tree.diff")"
[ "$(find "$dest" -mindepth 1 -maxdepth 1)" = "$dest/opt" ] ||
    fail "files were installed outside the prefix: $(find "$dest" -mindepth 1 -maxdepth 1)"
for program in robot robot-import; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
done
for name in head.obj wall7.bmp; do
    cmp -s "$source/data/$name" "$root/share/robot/$name" ||
        fail "share/robot/$name is not data/$name"
done

check_man_pages "$root" "$prefix" "$version"
check_desktop_entry "$root" "$prefix"
check_icons "$root"

# The installed robot-import runs from its place and says the project's version.
said=$("$root/bin/robot-import" --version) || fail "robot-import --version failed"
[ "$said" = "robot-import $version" ] ||
    fail "robot-import --version says '$said', not 'robot-import $version'"

# Nothing of the build: no file names the source or the build directory.
leaks=$(grep -rlF -e "$build" -e "$source" "$dest" || true)
[ -z "$leaks" ] || fail "installed files name the build or source tree: $leaks"

echo "check-install: the tree installed under $prefix is complete and clean"
