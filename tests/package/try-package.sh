#!/bin/sh
# In CI only (CI=true), since it changes the machine: installs the package that `make package`
# built with apt-get, starts the installed robot as its desktop entry does (its Exec= in its
# Path=) on a virtual X server, checks that the screen shows the head in its room, then purges
# the package and checks that none of its files is left. Outside CI it says so and does nothing.
# Usage: tests/package/try-package.sh BUILD_DIR
set -eu

build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/tests/package/common.sh"

# Screenshots taken before giving up, a second apart.
looks=20

# On the virtual X server: start the viewer as the desktop entry does, wait for its window, and
# look at the screen until it shows the head in the room.
if [ "${ROBOT_TRY_ON_XVFB:-}" = 1 ]; then
    entry=/usr/share/applications/robot.desktop
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    path=$(sed -n 's/^Path=//p' "$entry")
    echo "try-package: starting '$exec_line' in $path (from $entry)"
    [ "$(command -v "$exec_line")" = /usr/bin/robot ] ||
        fail "'$exec_line' is not the installed /usr/bin/robot but $(command -v "$exec_line")"
    cd "$path"
    $exec_line >"$TRY_WORK/robot.out" 2>&1 &
    viewer=$!
    trap 'kill $viewer 2>/dev/null || true' EXIT
    look=0
    while :; do
        look=$((look + 1))
        kill -0 $viewer 2>/dev/null || {
            status=0
            wait $viewer || status=$?
            fail "robot ended at start-up with status $status: $(cat "$TRY_WORK/robot.out")"
        }
        sleep 1
        if xwininfo -name ROBOT >/dev/null 2>&1; then
            shot="$TRY_WORK/shot.png"
            import -window root "$shot"
            printf 'try-package: screen %s: ' $look
            if shows_head_in_room "$shot"; then
                break
            fi
        fi
        [ $look -lt $looks ] || fail "the screen never showed the green head in the stone room"
    done
    [ ! -s "$TRY_WORK/robot.out" ] || fail "robot printed: $(cat "$TRY_WORK/robot.out")"
    exit 0
fi

if [ "${CI:-}" != true ]; then
    echo "try-package: SKIPPED: installing and removing the package changes this machine, so only"
    echo "  CI (CI=true) does it; run 'CI=true make test-package' as root to do it here"
    exit 0
fi

deb=$(package_file "$build")
[ -f "$deb" ] || fail "no package $deb: run make package"
if [ "$(id -u)" = 0 ]; then sudo=""; else sudo=sudo; fi
if dpkg-query -W -f='${db:Status-Status}' robot 2>/dev/null | grep -qx installed; then
    fail "a package robot is installed already; remove it first (apt-get purge robot)"
fi

TRY_WORK=$(mktemp -d)
export TRY_WORK
# Whatever happens, the machine is left without the package.
trap '$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q robot >/dev/null 2>&1 || true
      rm -rf "$TRY_WORK"' EXIT

$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" ||
    fail "apt-get could not install $deb"
dpkg -L robot >"$TRY_WORK/files"

"$source/tools/scripts/install-deps.sh" headless
ROBOT_TRY_ON_XVFB=1 "$source/tools/scripts/with-xvfb.sh" "$0" "$build"
cp "$TRY_WORK/shot.png" "$build/package-screenshot.png"
echo "try-package: the installed robot showed the head in its room ($build/package-screenshot.png)"

$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q robot || fail "apt-get purge failed"
dpkg-query -W -f='${db:Status-Status}' robot 2>/dev/null | grep -qx installed &&
    fail "robot is still installed after apt-get purge"
# No file of the package is left; a directory may stay only when another package owns it.
left=""
while read -r item; do
    [ "$item" != /. ] || continue
    if [ -d "$item" ] && [ ! -L "$item" ]; then
        dpkg -S "$item" >/dev/null 2>&1 || left="$left $item"
    elif [ -e "$item" ] || [ -L "$item" ]; then
        left="$left $item"
    fi
done <"$TRY_WORK/files"
[ -z "$left" ] || fail "left behind after apt-get purge:$left"
echo "try-package: installed, ran from the menu's directory and purged without a trace"
