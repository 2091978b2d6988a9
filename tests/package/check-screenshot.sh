#!/bin/sh
# Checks a screenshot of the viewer, such as the one `make run` saves where no display can be
# reached: it shows the green head in the stone room, as the installed package's does.
# Usage: tests/package/check-screenshot.sh PICTURE
set -eu

[ $# -eq 1 ] || { echo "Usage: tests/package/check-screenshot.sh PICTURE" >&2; exit 2; }
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/tests/package/common.sh"
[ -s "$1" ] || fail "no screenshot $1"
printf 'check-screenshot: %s: ' "$1"
shows_head_in_room "$1" || fail "$1 does not show the green head in the stone room"
