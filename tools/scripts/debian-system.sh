#!/bin/sh
# Runs a command in a clone of the checkout's current commit inside a Debian system of a given
# release (for example Debian 13 on a Debian 12 machine), as a new user of that release would:
# a system holding only git, make, sudo and ca-certificates, into which the project's make
# targets install what they need.
# Usage: tools/scripts/debian-system.sh [--fresh] [--out DIR] RELEASE COMMAND
#
# - The system is kept between runs in ROBOT_SYSTEMS/RELEASE (default /var/cache/robot/RELEASE),
#   with the packages installed there, and made with mmdebstrap when missing, from the archives
#   this machine's apt sources name (the release's suite, -updates and -security; and deb-src
#   lines for `apt-get source`).
# - The clone is /root/robot inside it. It is kept when it is at the checkout's commit, and made
#   anew otherwise; --fresh makes it anew always. Only committed work is in it.
# - COMMAND runs with bash as root in the clone, with a clean environment; where the system has
#   ccache, the builds use it (its cache stays in the system).
# - proc, dev, dev/pts, sys and a tmpfs on tmp are mounted for the run, each only when not
#   mounted already, and what this script mounted is unmounted when it ends, however it ends.
# - --out DIR: afterwards the clone's Debian packages and screenshots (build/*.deb,
#   build/*screenshot.png) are copied into DIR.
# Needs root (or sudo), and mmdebstrap to make a system. Exits with COMMAND's status.
set -eu

usage() {
    echo "Usage: tools/scripts/debian-system.sh [--fresh] [--out DIR] RELEASE COMMAND" >&2
    exit 2
}

fresh=false
out=""
while [ $# -gt 0 ]; do
    case "$1" in
    --fresh) fresh=true; shift ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -eq 2 ] || usage
release=$1 command=$2
case "$release" in
'' | *[!a-z]*) echo "debian-system: '$release' is no release's name" >&2; exit 2 ;;
esac

[ -z "$out" ] || out=$(mkdir -p "$out" && cd "$out" && pwd)
if [ "$(id -u)" != 0 ]; then
    flag=""
    ! $fresh || flag=--fresh
    exec sudo ROBOT_SYSTEMS="${ROBOT_SYSTEMS:-}" "$0" ${flag:+"$flag"} ${out:+--out "$out"} \
        "$release" "$command"
fi

top=$(cd "$(dirname "$0")/../.." && pwd)
root=${ROBOT_SYSTEMS:-/var/cache/robot}/$release
clone=/root/robot

# The archive of suite $1 in this machine's apt sources (for example http://deb.debian.org/debian/
# for bookworm), or nothing. (The $(...) in the format are apt's fields, not the shell's.)
# shellcheck disable=SC2016
archive_of() {
    apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE)' |
        awk -v suite="$1" '$1 == "deb" && $3 == suite { print $2; exit }'
}

# Makes the system of the release in $root with mmdebstrap, from the archives that this
# machine's own release is fetched from; it appears there only once it is complete.
make_system() {
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    main=$(archive_of "$codename")
    security=$(archive_of "$codename-security")
    if [ -z "$main" ]; then
        echo "debian-system: this machine's apt sources name no archive of its release" \
            "'$codename' to make a $release system from" >&2
        exit 1
    fi
    command -v mmdebstrap >/dev/null 2>&1 || "$top/tools/scripts/install-deps.sh" system
    echo "debian-system: making a $release system in $root from $main (a few minutes)"
    rm -rf "$root.new"
    set -- "deb $main $release main" "deb $main $release-updates main"
    [ -z "$security" ] || set -- "$@" "deb $security $release-security main"
    mmdebstrap --variant=apt --include=git,make,sudo,ca-certificates "$release" "$root.new" "$@"
    printf 'deb-src %s %s main\n' "$main" "$release" "$main" "$release-updates" \
        >"$root.new/etc/apt/sources.list.d/deb-src.list"
    mv "$root.new" "$root"
}

# What this run mounted, innermost first, for the unmounting at the end.
mounted=""

# mount_once POINT MOUNT-ARGUMENTS...: mounts on $root/POINT unless something is mounted there.
mount_once() {
    point=$root$1
    shift
    mountpoint -q "$point" && return 0
    mkdir -p "$point"
    mount "$@" "$point"
    mounted="$point $mounted"
}

unmount_all() {
    for point in $mounted; do
        umount -R "$point" 2>/dev/null || umount -R -l "$point" || true
    done
    mounted=""
}

# One run at a time makes the system; another waits for it, then finds it made.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
if [ ! -x "$root/usr/bin/apt-get" ] || [ ! -r "$root/etc/os-release" ]; then
    make_system
fi
exec 9>&-
echo "debian-system: $(. "$root/etc/os-release" && echo "$PRETTY_NAME") in $root"

# The clone of the current commit.
commit=$(git -C "$top" rev-parse HEAD)
have=$(git -C "$root$clone" rev-parse HEAD 2>/dev/null || true)
if $fresh || [ "$have" != "$commit" ]; then
    rm -rf "$root$clone"
    git clone -q --no-checkout "$top" "$root$clone"
    git -C "$root$clone" checkout -q --detach "$commit"
    echo "debian-system: a fresh clone of $commit in $clone"
else
    echo "debian-system: the clone of $commit in $clone, as the last run left it"
fi

trap unmount_all EXIT
trap 'exit 130' INT TERM
mount_once /proc -t proc proc
mount_once /dev --bind /dev
mount_once /dev/pts --bind /dev/pts
mount_once /sys --rbind /sys
mount_once /tmp -t tmpfs tmpfs

# The certificate authorities this machine trusts beside Debian's own (a network's proxy, say)
# are trusted inside too, so that apt, git and npm reach what they reach here.
if [ -d /usr/local/share/ca-certificates ]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null 2>&1 || true
fi
trusted=""
[ -z "${NODE_EXTRA_CA_CERTS:-}" ] || trusted=NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt

status=0
chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb \
    ${trusted:+"$trusted"} CI="${CI:-}" \
    bash -c 'cd "$1" || exit 1
             if command -v ccache >/dev/null 2>&1; then
                 export CCACHE_BASEDIR="$1" CMAKE_C_COMPILER_LAUNCHER=ccache \
                     CMAKE_CXX_COMPILER_LAUNCHER=ccache
             fi
             eval "$2"' debian-system "$clone" "$command" || status=$?

if [ -n "$out" ]; then
    mkdir -p "$out"
    for file in "$root$clone"/build/*.deb "$root$clone"/build/*screenshot.png; do
        [ ! -f "$file" ] || cp "$file" "$out/"
    done
fi
exit $status
