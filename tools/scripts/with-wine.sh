#!/bin/sh
# Runs a command with Wine set up for robot.exe's tests and benchmark: a prefix of its own in
# DIR/wine (made once, several seconds, with no display, every Wine process it started waited
# for), quiet, without Wine's offers to install Mono and Gecko.
# Usage: tools/scripts/with-wine.sh DIR COMMAND [ARGUMENT...]
set -eu
if [ $# -lt 2 ]; then
    echo "Usage: tools/scripts/with-wine.sh DIR COMMAND [ARGUMENT...]" >&2
    exit 2
fi
dir=$(cd "$1" && pwd)
shift
WINEPREFIX="$dir/wine"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    DISPLAY= wineboot -i
    wineserver -w
fi
exec "$@"
