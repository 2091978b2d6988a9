#!/bin/sh
# Installs the Debian packages that a make target needs, when any is missing: with apt-get as
# root, through sudo otherwise. Prints the packages it would need when it can do neither.
# Usage: tools/scripts/install-deps.sh GROUP...
#        tools/scripts/install-deps.sh --list GROUP...  (its packages, one a line; installs nothing)
#        tools/scripts/install-deps.sh --groups         (the names of the groups, one a line)
#
# Each target names the groups it uses, so that `make run` installs only what building and
# running the viewer takes, and the tools of tests, lint, fuzzing, benchmarks, the importer,
# the web page and the package come with the targets that use them. The names are those of the
# Debian release it runs on (12 and 13 are known to work): where a name differs between
# releases, it is derived from what the release's package lists say.
set -eu

# Every group below, in the order they are described: read from group_packages itself, so that
# a new group is listed as soon as it is there.
all_groups=$(sed -n 's/^    \([a-z0-9-]*\)) echo .*/\1/p' "$0")

# Root runs apt-get itself, anyone else through sudo ("none" when neither can).
if [ "$(id -u)" = 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    sudo="none"
fi

# Whether apt has fetched any package list (a fresh system made by mmdebstrap has none).
has_package_lists() {
    for file in /var/lib/apt/lists/*_Packages; do
        [ -e "$file" ] && return 0
    done
    return 1
}

# The version of package $1: the installed one, or else the candidate of the release's package
# lists (fetched first on a fresh system that has none). Empty where apt knows no such package.
package_version() {
    version=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$1" 2>/dev/null |
        sed -n 's/^installed //p')
    [ -z "$version" ] || { echo "$version"; return 0; }
    version=$(apt-cache show --no-all-versions "$1" 2>/dev/null | sed -n 's/^Version: //p')
    if [ -z "$version" ] && [ "$sudo" != none ] && ! has_package_lists; then
        $sudo apt-get update -q >&2 || true
        version=$(apt-cache show --no-all-versions "$1" 2>/dev/null | sed -n 's/^Version: //p')
    fi
    echo "$version" | head -n 1
}

# The sanitizers' and libFuzzer's runtime of the release's clang, which Debian packages apart
# by clang's major version (libclang-rt-14-dev on Debian 12, libclang-rt-19-dev on 13): the
# version of the package clang (1:19.0-63 is 19), installed or to be installed.
clang_runtime() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "libclang-rt-CLANG_MAJOR_VERSION-dev"
        return 0
    fi
    version=$(package_version clang)
    version=${version#*:}
    major=${version%%.*}
    case "$major" in
    '' | *[!0-9]*)
        echo "install-deps: apt knows no version of clang on this system" >&2
        return 1
        ;;
    esac
    echo "libclang-rt-$major-dev"
}

# The packages of one group.
group_packages() {
    case "$1" in
    # Building and running the viewer: compiler, CMake, Ninja, freeglut, GLU, Mesa.
    build) echo "cmake ninja-build make g++ pkgconf libgl-dev libglu1-mesa-dev freeglut3-dev
                 libgl1-mesa-dri" ;;
    # Running the viewer where no X display can be reached: a virtual one, and a screenshot.
    headless) echo "xvfb x11-utils imagemagick" ;;
    # robot-import: the Open Asset Import Library, meshoptimizer, stb.
    import) echo "libassimp-dev libmeshoptimizer-dev libstb-dev" ;;
    # The test suite: GoogleTest, the X11 and XTest headers, a virtual X server, and Python for
    # the checks of the build itself (config) and of the release.
    test) echo "libgtest-dev libx11-dev libxtst-dev xvfb python3" ;;
    # Static analysis.
    lint) echo "clang-tidy cppcheck python3" ;;
    # Fuzzing: clang with libFuzzer and the sanitizers' runtimes.
    fuzz) echo "clang $(clang_runtime)" ;;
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
    # it is built with (utf8cpp for assimp, stb; RapidJSON for assimp 5.4's glTF reader, whose
    # Debian source no longer carries its own copy).
    web-import) echo "dpkg-dev bzip2 xz-utils patch libutfcpp-dev libstb-dev rapidjson-dev" ;;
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
    # A Debian system of another release, to build and test in (tools/scripts/debian-system.sh).
    system) echo "mmdebstrap" ;;
    *) echo "install-deps: unknown group '$1'" >&2; return 1 ;;
    esac
}

list=false
case "${1:-}" in
--groups)
    for group in $all_groups; do echo "$group"; done
    exit 0
    ;;
--list) list=true; shift ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
    packages=""
    for group in "$@"; do
        packages="$packages $(group_packages "$group")"
    done
    echo "install-deps: not a Debian system; make sure these (or your system's equivalents) are installed:"
    echo "  $(echo $packages)"
    exit 0
fi

packages=""
for group in "$@"; do
    # A group whose names cannot be worked out stops here, not with half its packages.
    group_list=$(group_packages "$group")
    packages="$packages $group_list"
done
if $list; then
    for package in $packages; do echo "$package"; done
    exit 0
fi
[ -n "$packages" ] || exit 0

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    case " $missing " in *" $package "*) continue ;; esac
    [ "$status" = installed ] || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

if [ "$sudo" = none ]; then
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
