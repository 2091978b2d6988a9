#!/bin/sh
# Installs the Debian packages that a make target needs, when any is missing: with apt-get as
# root, through sudo otherwise. Prints the packages it would need when it can do neither.
# Usage: tools/scripts/install-deps.sh GROUP...
#
# Each target names the groups it uses, so that `make run` installs only what building and
# running the viewer takes, and the tools of tests, lint, fuzzing, benchmarks, the importer,
# the web page and the package come with the targets that use them.
set -eu

# The packages of one group.
group_packages() {
    case "$1" in
    # Building and running the viewer: compiler, CMake, Ninja, freeglut, GLU, Mesa.
    build) echo "cmake ninja-build make g++ pkgconf libgl-dev libglu1-mesa-dev freeglut3-dev
                 libgl1-mesa-dri" ;;
    # Running the viewer where no X display can be reached: a virtual one, and a screenshot.
    headless) echo "xvfb x11-utils imagemagick" ;;
    # robot-import: the Open Asset Import Library, meshoptimizer, pugixml, minizip and zlib, stb.
    import) echo "libassimp-dev libmeshoptimizer-dev libpugixml-dev libminizip-dev zlib1g-dev
                  libstb-dev" ;;
    # The test suite: GoogleTest, the X11 and XTest headers, a virtual X server.
    test) echo "libgtest-dev libx11-dev libxtst-dev xvfb" ;;
    # Static analysis.
    lint) echo "clang-tidy cppcheck python3" ;;
    # Fuzzing: clang with libFuzzer and the sanitizers' runtimes.
    fuzz) echo "clang libclang-rt-14-dev" ;;
    # Benchmarks: Google Benchmark, hyperfine, callgrind, and Python for the script that runs
    # them.
    bench) echo "libbenchmark-dev hyperfine valgrind python3" ;;
    # The web page: emscripten (it brings clang, lld, binaryen and Node.js), terser for the
    # site's scripts, Python's web server, and Chromium for the browser tests.
    web) echo "emscripten python3 chromium terser" ;;
    # The page's core tests in Firefox ESR and WebKitGTK (MiniBrowser and its WebDriver), each in
    # a window on a virtual X server.
    engines) echo "firefox-esr webkit2gtk-driver xvfb" ;;
    # robot-import in the page: its libraries' sources from Debian's archive (apt-get source
    # and dpkg-source, which unpacks .tar.bz2 and .tar.xz; patch), and the header-only libraries
    # it is built with (utf8cpp for assimp, stb).
    web-import) echo "dpkg-dev bzip2 xz-utils patch libutfcpp-dev libstb-dev" ;;
    # npm, for the browser tests' packages: Debian ships it apart from Node.js (other builds of
    # Node.js bring their own, and the web targets ask for this group only when npm is missing).
    npm) echo "npm" ;;
    # The Debian package: CPack's DEB generator and dpkg-shlibdeps, gzip for the man pages,
    # lintian, and the checks of the installed files (man, desktop-file-validate, file, and
    # ImageMagick for the icon's pixels).
    package) echo "dpkg-dev fakeroot file gzip lintian man-db desktop-file-utils imagemagick" ;;
    # robot.exe: the MinGW-w64 cross-compiler (its posix threads variant), and dpkg-source,
    # which unpacks freeglut's Debian source (tools/scripts/debian-source.sh).
    windows) echo "g++-mingw-w64-x86-64-posix dpkg-dev" ;;
    # robot.exe's tests and benchmark: Wine on a virtual X server (without the recommended
    # packages, which would upgrade the system's Mesa), objdump for the program's imports.
    wine) echo "wine wine64 xvfb binutils-mingw-w64-x86-64 python3" ;;
    # make release: git for the source tarball, dpkg-deb and sha256sum for its test.
    release) echo "git dpkg coreutils python3" ;;
    # The importer's benchmark: hyperfine, GNU time for peak memory, Python for the report.
    bench-import) echo "hyperfine time python3" ;;
    *) echo "install-deps: unknown group '$1'" >&2; return 1 ;;
    esac
}

packages=""
for group in "$@"; do
    packages="$packages $(group_packages "$group")"
done
[ -n "$packages" ] || exit 0

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "install-deps: not a Debian system; make sure these (or your system's equivalents) are installed:"
    echo "  $(echo $packages)"
    exit 0
fi

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    case " $missing " in *" $package "*) continue ;; esac
    [ "$status" = installed ] || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" = 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "install-deps: these packages are missing, and installing them needs root or sudo:" >&2
    echo " $missing" >&2
    echo "install them with:  apt-get install$missing" >&2
    exit 1
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine may have no package lists yet: fetch them and try once more.
if ! $sudo apt-get install -y -q --no-install-recommends $missing; then
    $sudo apt-get update -q && $sudo apt-get install -y -q --no-install-recommends $missing || {
        echo "install-deps: could not install:$missing" >&2
        echo "install them with:  apt-get install$missing" >&2
        exit 1
    }
fi
