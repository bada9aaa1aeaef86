#!/bin/sh
# Runs a command with the folders of a deployed setup, so that the pictures show what a reader
# will see: the programs folder /srv/kelmora/programs/ with its files folder, and the local folder
# /opt/kelmora/, both empty at the start. The command finds them in KELMORA_SHOT_PROGRAMS and
# KELMORA_SHOT_LOCAL (with a trailing slash).
# The folders are tmpfs mounts in a private mount namespace: the machine's own /srv and /opt are
# never written, and the mounts end with the command. Without root or unshare the command gets
# temporary folders instead, which the pictures then show.
# Usage: docs/with-setup-folders.sh COMMAND [ARGUMENTS...]
set -eu

programs=/srv/kelmora/programs
local=/opt/kelmora

# Inside the namespace: a tmpfs over the folder, or over its parent where the folder does not
# exist (creating it would write the real parent).
cover() {
    if [ -d "$1" ]; then
        mount -t tmpfs -o mode=0755 kelmora-screens "$1"
    else
        mount -t tmpfs -o mode=0755 kelmora-screens "$(dirname "$1")"
        mkdir "$1"
    fi
}

if [ "${1-}" = --inside-namespace ]; then
    shift
    cover "$(dirname "$programs")"
    cover "$local"
    mkdir -p "$programs/files"
    KELMORA_SHOT_PROGRAMS="$programs/" KELMORA_SHOT_LOCAL="$local/" exec "$@"
fi

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null 2>&1 \
        && unshare --mount --propagation private true 2>/dev/null; then
    exec unshare --mount --propagation private -- sh "$0" --inside-namespace "$@"
fi

work=$(mktemp -d /tmp/kelmora-screens.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "note: no private mount namespace (needs root and unshare); the pictures show the" \
     "temporary folders under $work instead of $programs/ and $local/" >&2
mkdir -p "$work$programs/files" "$work$local"
status=0
KELMORA_SHOT_PROGRAMS="$work$programs/" KELMORA_SHOT_LOCAL="$work$local/" "$@" || status=$?
exit $status
