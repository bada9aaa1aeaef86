#!/usr/bin/env bash
# Counts the file-system calls the launcher makes on the programs folder during one login with
# nothing to install (on a network share each is a round trip). Uses the demo machine: run
# scripts/run-demo.sh once first, so that the local copies are current.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo="$root/demo/work"
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
export ALLUSERSPROFILE="$demo/allusers" TRACE="$trace" LAUNCHER="$demo/local/KelmoraStart"

timeout 120 xvfb-run -a bash -c '
    strace -f -qq -e trace=%file,%desc -o "$TRACE" "$LAUNCHER" &
    for _ in $(seq 100); do
        w=$(xdotool search --onlyvisible --name "^Kelmora Start\$" | head -n 1)
        [ -n "$w" ] && break; sleep 0.2
    done
    sleep 1
    xdotool windowfocus --sync "$w"; xdotool type demo; xdotool key Tab
    xdotool type kelmora; xdotool key Return
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "demo stand-in" >/dev/null && break; sleep 0.2
    done
    sleep 1; pkill -f kelmora-standin || true; kill %1 || true; wait' >/dev/null 2>&1 || true

programs="$demo/programs"
calls=$( (grep -F "(AT_FDCWD, \"$programs" "$trace"; grep -F "(\"$programs" "$trace") \
    | grep -v execve || true)
echo "File-system calls on the programs folder during a login with nothing to install:" \
     "$(printf '%s\n' "$calls" | grep -c . || true)"
printf '%s\n' "$calls" | sed -E 's/^[0-9]+ +//; s/\(AT_FDCWD, "/ /; s/".*//' \
    | sed "s#$programs#<programs>#" | sort | uniq -c | sort -rn
