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
set -eu

if [ $# -lt 2 ]; then
    echo "Usage: tools/scripts/debian-source.sh DEST PACKAGE..." >&2
    exit 2
fi
mkdir -p "$1"
dest=$(cd "$1" && pwd)
shift
apt_dir=$dest/.apt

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

# apt-get with the private configuration. As root, apt would hand its downloads to the _apt
# user, who cannot write into a folder of ours; the files are fetched as the caller instead.
private_apt() {
    apt-get -q \
        -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts=/dev/null \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" \
        -o APT::Sandbox::User="$(id -un)" \
        "$@"
}

packages="$*"
missing=""
for package in $packages; do
    unpacked "$package" >/dev/null || missing="$missing $package"
done

if [ -n "$missing" ]; then
    # The archive and suite of the system's own binary packages: the first source of type deb
    # whose suite is a release's own (bookworm, not bookworm-updates or bookworm-security).
    # (The $(...) in the format are apt's fields, not the shell's.)
    # shellcheck disable=SC2016
    archive=$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE)' |
        awk '$1 == "deb" && $3 !~ /-/ { print $2, $3; exit }')
    if [ -z "$archive" ]; then
        echo "debian-source: the system's apt sources name no Debian release to fetch sources from" >&2
        exit 1
    fi
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    options=""
    [ -r "$keyring" ] && options="[signed-by=$keyring] "
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    echo "deb-src $options$archive main" > "$apt_dir/sources.list"
    private_apt update >&2
    for package in $missing; do
        (cd "$dest" && private_apt source "$package") >&2
    done
fi

for package in $packages; do
    unpacked "$package" || {
        echo "debian-source: $package was not unpacked into $dest" >&2
        exit 1
    }
done
