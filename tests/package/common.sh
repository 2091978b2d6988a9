# Checks shared by the tests of the installed tree and of the Debian package. Sourced by them;
# they set `work` to a temporary directory of their own.

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# project_version BUILD_DIR: the version in the project() line, as CMake configured the build.
project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# package_version BUILD_DIR: the Debian package's version (the project's and its release's,
# 1.0~deb12), and package_file BUILD_DIR its file in BUILD_DIR, as CMake named them.
package_version() {
    sed -n 's/^ROBOT_PACKAGE_VERSION:INTERNAL=//p' "$1/CMakeCache.txt"
}
package_file() {
    echo "$1/$(sed -n 's/^ROBOT_PACKAGE_FILE:INTERNAL=//p' "$1/CMakeCache.txt")"
}

# The files an installation holds, relative to its prefix.
expected_tree() {
    cat <<'EOF'
bin/robot
bin/robot-import
share/robot/head.obj
share/robot/wall7.bmp
share/man/man6/robot.6.gz
share/man/man1/robot-import.1.gz
share/applications/robot.desktop
share/icons/hicolor/48x48/apps/robot.png
share/icons/hicolor/128x128/apps/robot.png
share/icons/hicolor/256x256/apps/robot.png
share/doc/robot/copyright
share/doc/robot/changelog.gz
EOF
}

# check_man_pages ROOT PREFIX VERSION: both pages render with man's warnings on and none comes, each
# under its own name, section and version, with the installed data directory filled in.
check_man_pages() {
    for page in man6/robot.6.gz:ROBOT:6 man1/robot-import.1.gz:ROBOT-IMPORT:1; do
        file=$1/share/man/${page%%:*}
        title=${page#*:}
        section=${title#*:}
        title=${title%:*}
        MANWIDTH=80 man --warnings -l "$file" >"${work:?}/page" 2>"$work/warnings" ||
            fail "man could not render $file: $(cat "$work/warnings")"
        [ ! -s "$work/warnings" ] || fail "man warns about $file:
$(cat "$work/warnings")"
        head -n 1 "$work/page" | grep -q "^$title($section) " ||
            fail "$file does not begin with its title $title($section): $(head -n 1 "$work/page")"
        tail -n 1 "$work/page" | grep -qF "robot $3" ||
            fail "$file does not name version $3 in its footer: $(tail -n 1 "$work/page")"
        ! grep -q '@[A-Z_]*@' "$work/page" || fail "$file holds an unfilled template field"
    done
    # Hyphenation may break a long path; the source of the page holds it whole.
    gzip -dc "$1/share/man/man6/robot.6.gz" | grep -qF "$2/share/robot" ||
        fail "robot(6) does not name the data directory $2/share/robot"
}

# check_desktop_entry ROOT PREFIX: the entry is valid, and starts the installed robot in the
# installed data directory, with the installed icon.
check_desktop_entry() {
    entry=$1/share/applications/robot.desktop
    said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
    [ -z "$said" ] || fail "desktop-file-validate warns: $said"
    for line in Type=Application Exec=robot "Path=$2/share/robot" Icon=robot Terminal=false; do
        grep -qxF "$line" "$entry" || fail "$entry has no line $line"
    done
}

# Pixel tests of the pictures, for `fraction`: the head's green, and the walls' grey stone.
green='(g > 0.15 && g > 2 * r && g > 2 * b)'
stone='(mn > 0.12 && mx - mn < 0.12)'

# fraction PICTURE TEST [SAMPLE]: the share of the picture's pixels that pass TEST, an
# ImageMagick -fx expression of r, g, b and their maximum mx and minimum mn; of SAMPLE percent of
# them along each side, evenly spread (all of them by default).
# (Debian 13's ImageMagick 7 prints a line "list" before the figure; the figure is the last
# line, and anything but a number there is no figure.)
fraction() {
    value=$(convert "$1" -sample "${3:-100}%" \
        -fx "mx=max(r,max(g,b)); mn=min(r,min(g,b)); $2 ? 1 : 0" -format '%[fx:mean]' info: |
        tail -n 1)
    case "$value" in
    '' | *[!0-9.eE+-]*) fail "ImageMagick gave no fraction of $1 but '$value'" ;;
    esac
    echo "$value"
}

# at_least A B: A >= B, for decimal fractions.
at_least() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'
}

# shows_head_in_room SCREENSHOT: whether a screenshot of the viewer shows the head in its room:
# at least this much of the head's green, of the walls' grey stone, and of the stone's light
# faces and dark joints each (a flat grey room has no light or no dark), as fractions of the
# picture, sampled at a quarter of its pixels along each side. Says the fractions it found.
least_green=0.002
least_stone=0.5
least_light=0.02
least_dark=0.02
light_stone="($stone && mn > 0.55)"
dark_stone="($stone && mx < 0.42)"
shows_head_in_room() {
    green_share=$(fraction "$1" "$green" 25)
    stone_share=$(fraction "$1" "$stone" 25)
    light_share=$(fraction "$1" "$light_stone" 25)
    dark_share=$(fraction "$1" "$dark_stone" 25)
    echo "green $green_share, grey stone $stone_share (light $light_share, dark $dark_share)"
    at_least "$green_share" $least_green && at_least "$stone_share" $least_stone &&
        at_least "$light_share" $least_light && at_least "$dark_share" $least_dark
}

# check_icons ROOT: each icon is a PNG of its size, in the hicolor theme, that shows the green
# head in front of the grey stone (the lit part of our head covers about 16% of the icon, the
# stone about 59%).
check_icons() {
    for size in 48 128 256; do
        icon=$1/share/icons/hicolor/${size}x${size}/apps/robot.png
        what=$(file -b "$icon")
        case "$what" in
        "PNG image data, $size x $size, "*) ;;
        *) fail "$icon is not a $size x $size PNG: $what" ;;
        esac
        head_share=$(fraction "$icon" "$green")
        wall_share=$(fraction "$icon" "$stone")
        if ! at_least "$head_share" 0.1 || ! at_least "$wall_share" 0.3; then
            fail "$icon does not show the head in front of the wall:" \
                "green $head_share, stone $wall_share"
        fi
    done
}
