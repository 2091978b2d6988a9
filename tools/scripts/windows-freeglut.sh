#!/bin/sh
# freeglut for robot.exe: its source from Debian's archive (debian-source.sh, without touching the
# system's apt configuration), cross-built with MinGW-w64 by its own CMake as a static library
# and installed into DIR/freeglut, where the windows preset of CMakePresets.json finds it. A
# second run builds only what changed.
# Usage: tools/scripts/windows-freeglut.sh DIR [JOBS]
set -eu
if [ $# -lt 1 ]; then
    echo "Usage: tools/scripts/windows-freeglut.sh DIR [JOBS]" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
jobs=${2:-2}
source=$("$top/tools/scripts/debian-source.sh" "$dir/source" freeglut)
cmake -S "$source" -B "$dir/freeglut-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/windows/mingw-w64-x86_64.cmake" \
    -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
    -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON -DCMAKE_INSTALL_PREFIX="$dir/freeglut"
cmake --build "$dir/freeglut-build" -j "$jobs"
cmake --install "$dir/freeglut-build" > /dev/null
