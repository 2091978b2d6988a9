#!/bin/sh
# Fetches and unpacks the source of Debian packages, without touching the system's apt
# configuration: apt-get runs with a private configuration kept under DEST (a one-line sources
# file with a deb-src line for the same archive and suite as the system's own sources, and its
# own package lists and cache), so nothing is added to /etc/apt or /var/lib/apt.
# Usage: tools/scripts/debian-source.sh DEST PACKAGE...
#
# Each package is unpacked into DEST (for example DEST/freeglut-3.4.0/); one already unpacked
# there is not fetched again. Prints the unpacked folder of each package, one a line, in the
# order given; apt's own messages go to standard error. Needs apt-get and dpkg-source
# (Debian: dpkg-dev).
#
# A mirror may list a version in its index that it does not hold: apt-get source answered 404
# for freeglut 3.4.0-4 and zlib 1:1.3.dfsg+really1.3.1-1+deb13u1 of Debian 13. Then the other
# versions that the archive lists for the package, in the system's release and in the release
# before it, are tried, newest first, and standard error says which one was fetched instead.
set -eu

if [ $# -lt 2 ]; then
    echo "Usage: tools/scripts/debian-source.sh DEST PACKAGE..." >&2
    exit 2
fi
mkdir -p "$1"
dest=$(cd "$1" && pwd)
shift
apt_dir=$dest/.apt
# The private configuration for falling back to another version: the system's release and the
# one before it.
fallback_dir=$apt_dir/fallback
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# The unpacked folder of package $1 in DEST, if there is one: PACKAGE-VERSION/ with a debian/
# folder in it.
unpacked() {
    for folder in "$dest/$1"-[0-9]*/; do
        if [ -d "$folder/debian" ]; then
            echo "${folder%/}"
            return 0
        fi
    done
    return 1
}

# An apt command ($2: apt-get or apt-cache, then its arguments) with the private configuration
# of folder $1: its sources.list, package lists and cache. As root, apt would hand its downloads
# to the _apt user, who cannot write into a folder of ours; the files are fetched as the caller
# instead.
apt_in() {
    config=$1
    command=$2
    shift 2
    "$command" -q \
        -o Dir::Etc::SourceList="$config/sources.list" \
        -o Dir::Etc::SourceParts=/dev/null \
        -o Dir::State::Lists="$config/lists" \
        -o Dir::Cache="$config/cache" \
        -o APT::Sandbox::User="$(id -un)" \
        "$@"
}

# Makes the private configuration of folder $1, with a deb-src line for each suite after it in
# the system's archive ($archive_uri), and fetches its package lists. Fails if apt cannot fetch
# them all.
configure_apt() {
    config=$1
    shift
    mkdir -p "$config/lists/partial" "$config/cache/archives/partial"
    options=""
    [ -r "$keyring" ] && options="[signed-by=$keyring] "
    : > "$config/sources.list"
    for suite in "$@"; do
        echo "deb-src $options$archive_uri $suite main" >> "$config/sources.list"
    done
    apt_in "$config" apt-get update >&2
}

# The Debian release before the one whose suite the archive names $1 (stable, oldstable,
# testing, unstable), by the archive's own name for it; nothing for any other.
release_before() {
    case "$1" in
    stable | oldstable) echo "old$1" ;;
    testing) echo stable ;;
    unstable) echo testing ;;
    esac
}

# Sorts the versions on standard input, one a line, by Debian's ordering, newest first.
newest_first() {
    sorted=""
    while read -r version; do
        ahead=""
        behind=""
        for other in $sorted; do
            if [ -z "$behind" ] && dpkg --compare-versions "$other" gt "$version"; then
                ahead="$ahead $other"
            else
                behind="$behind $other"
            fi
        done
        sorted="$ahead $version $behind"
    done
    for version in $sorted; do
        echo "$version"
    done
}

# The versions of source package $1 that the fallback configuration lists, newest first.
listed_versions() {
    apt_in "$fallback_dir" apt-cache showsrc "$1" 2>/dev/null |
        sed -n 's/^Version: //p' | sort -u | newest_first
}

# Fetches and unpacks source package $1 into DEST: the version apt chooses or, where the archive
# does not hold that one, the newest other version that it lists and holds.
fetch() {
    (cd "$dest" && apt_in "$apt_dir" apt-get source "$1") >&2 && return 0
    chosen=$(apt_in "$apt_dir" apt-cache showsrc "$1" 2>/dev/null |
        sed -n 's/^Version: //p' | newest_first | head -n 1)
    if [ ! -d "$fallback_dir/lists" ]; then
        # The archive's name for the system's release, from the release file fetched above.
        # shellcheck disable=SC2016
        suite=$(apt_in "$apt_dir" apt-get indextargets --format '$(SUITE)' | head -n 1)
        # The release before may be gone from the archive; then only the system's own is used.
        # shellcheck disable=SC2046
        configure_apt "$fallback_dir" "$release" $(release_before "$suite") ||
            configure_apt "$fallback_dir" "$release" || true
    fi
    for version in $(listed_versions "$1"); do
        [ "$version" != "$chosen" ] || continue
        echo "debian-source: the archive does not hold $1 $chosen; trying $1 $version" >&2
        if (cd "$dest" && apt_in "$fallback_dir" apt-get source "$1=$version") >&2; then
            echo "debian-source: fetched $1 $version in place of $chosen" >&2
            return 0
        fi
    done
    echo "debian-source: could not fetch any version of $1 from the archive" >&2
    return 1
}

packages="$*"
missing=""
for package in $packages; do
    unpacked "$package" >/dev/null || missing="$missing $package"
done

if [ -n "$missing" ]; then
    # The archive and release of the system's own binary packages: the first source of type deb
    # whose suite is a release's own (bookworm, not bookworm-updates or bookworm-security).
    # (The $(...) in the format are apt's fields, not the shell's.)
    # shellcheck disable=SC2016
    archive=$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE)' |
        awk '$1 == "deb" && $3 !~ /-/ { print $2, $3; exit }')
    if [ -z "$archive" ]; then
        echo "debian-source: the system's apt sources name no Debian release to fetch sources from" >&2
        exit 1
    fi
    archive_uri=${archive% *}
    release=${archive#* }
    configure_apt "$apt_dir" "$release"
    for package in $missing; do
        fetch "$package"
    done
fi

for package in $packages; do
    unpacked "$package" || {
        echo "debian-source: $package was not unpacked into $dest" >&2
        exit 1
    }
done
