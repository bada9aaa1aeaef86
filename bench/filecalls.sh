#!/usr/bin/env bash
# Counts the file-system calls the launcher makes on the programs folder during one login with
# nothing to install (on a network share each is a round trip), against the least the check needs.
# Usage: filecalls.sh [demo folder]   (default demo/work; bench/run.sh makes its own)
# A first login brings the local copies up to date when the demo is fresh; only the second counts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo=$(cd "${1:-$root/demo/work}" && pwd)
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
export ALLUSERSPROFILE="$demo/allusers" LAUNCHER="$demo/local/KelmoraStart" \
    STANDIN="$demo/local/Kelmora.exe"

# Logs in as the demo user and waits for the started program; with TRACE set, under strace.
login_once() {
    timeout 120 xvfb-run -a bash -c '
        if [ -n "${TRACE:-}" ]; then
            strace -f -qq -e trace=%file,%desc -o "$TRACE" "$LAUNCHER" &
        else
            "$LAUNCHER" &
        fi
        for _ in $(seq 100); do
            w=$(xdotool search --onlyvisible --name "^Kelmora Start\$" | head -n 1)
            [ -n "$w" ] && break; sleep 0.2
        done
        sleep 1
        xdotool windowfocus --sync "$w"; xdotool type demo; xdotool key Tab
        xdotool type kelmora; xdotool key Return
        for _ in $(seq 150); do
            xdotool search --onlyvisible --name "demo stand-in" >/dev/null && break; sleep 0.2
        done
        # The stand-in runs as the local Kelmora.exe; the pattern must not match this shell.
        sleep 1; pkill -f -- "^$STANDIN" || true; kill %1 || true; wait' >/dev/null 2>&1 || true
}

[ -f "$demo/local/Kelmora.exe" ] || login_once
TRACE="$trace" login_once

programs="$demo/programs"
calls=$( (grep -F "(AT_FDCWD, \"$programs" "$trace"; grep -F "(\"$programs" "$trace") \
    | grep -v execve || true)
count=$(printf '%s\n' "$calls" | grep -c . || true)
# What the check asks of the server for a plain user, each once: the files folder's redirection
# file, the files folder, the users file, the programs folder, the times of Kelmora.exe and the two
# client libraries, and whether Kelmora.exe is there to start.
least=8
echo "File-system calls on the programs folder, one login with nothing to install: $count" \
     "(least the check needs $least, ratio $(awk -v a="$count" -v b="$least" 'BEGIN { printf "%.2f", a / b }'))"
printf '%s\n' "$calls" | sed -E 's/^[0-9]+ +//; s/\(AT_FDCWD, "/ /; s/".*//' \
    | sed "s#$programs#<programs>#" | sort | uniq -c | sort -rn
