#!/bin/sh
# Fetches the source of Debian packages, unpacked, without touching the system's apt
# configuration: a private one under DEST names the same archive and suite as the system's
# sources, with a deb-src line, and apt-get reads only that (its own lists and cache under DEST).
# Packages already unpacked in DEST are skipped. Prints the unpacked folder of each package,
# one a line, in the order given.
# Usage: tools/debian-source.sh DEST PACKAGE...
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 DEST PACKAGE..." >&2
    exit 2
fi
dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

# The unpacked folder of a source package in DEST (PACKAGE-VERSION/), if there is one.
unpacked() {
    for dir in "$dest/$1"-[0-9]*/; do
        [ -d "$dir" ] && { echo "${dir%/}"; return 0; }
    done
    return 1
}

# The archive and suite of the system's first deb line, in either of apt's formats
# (sources.list's one-line form or deb822's .sources).
system_archive() {
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        line=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+\([^[:space:]]\+\).*/\2 \3/p' "$file" | head -n 1)
        [ -n "$line" ] && { echo "$line"; return 0; }
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # The first stanza: its URIs and its first suite.
        line=$(awk 'BEGIN { IGNORECASE = 1 }
            /^[[:space:]]*$/ { if (uri != "" && suite != "") exit }
            /^URIs:/ { uri = $2 } /^Suites:/ { suite = $2 }
            END { if (uri != "" && suite != "") print uri, suite }' "$file")
        [ -n "$line" ] && { echo "$line"; return 0; }
    done
    return 1
}

missing=""
for package in "$@"; do
    unpacked "$package" >/dev/null || missing="$missing $package"
done

if [ -n "$missing" ]; then
    archive=$(system_archive) || {
        echo "debian-source: no deb line in /etc/apt/sources.list or /etc/apt/sources.list.d/" >&2
        exit 1
    }
    apt_dir="$dest/.apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    echo "deb-src ${archive% *} ${archive#* } main" > "$apt_dir/sources.list"
    # apt-get with the private configuration alone. Only apt's messages, to standard error:
    # standard output is the folders' list.
    private_apt() {
        apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" \
            -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$apt_dir/lists" \
            -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1 "$@" >&2
    }
    private_apt update
    # dpkg-source (dpkg-dev) unpacks what apt-get fetched, after checking its signature.
    (cd "$dest" && private_apt source $missing)
    for package in $missing; do
        unpacked "$package" >/dev/null || {
            echo "debian-source: $package: no unpacked source in $dest" >&2
            exit 1
        }
    done
    # The fetched archives are not needed once unpacked.
    rm -f "$dest"/*.dsc "$dest"/*.tar.* "$dest"/*.diff.gz
fi

for package in "$@"; do
    unpacked "$package"
done
