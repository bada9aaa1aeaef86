#!/usr/bin/env bash
# Plays the person at the keyboard on a virtual screen (run under xvfb-run by scripts/run-demo.sh):
# photographs the login panel, logs in as DEMO_USER with DEMO_PASSWORD, waits for the main program's
# window and photographs it. Every wait is bounded; whatever was started is ended on the way out.
# Usage: headless-login.sh LAUNCHER SHOTS_FOLDER [launcher words...]
set -uo pipefail

launcher=$1
shots=$2
shift 2
launcher_pid=""
program_pid=""

finish() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    wait 2>/dev/null
}
trap finish EXIT

# Prints the id of the first visible window whose name matches $1, waiting up to $2 tenths of a
# second.
wait_window() {
    local id
    for _ in $(seq "$2"); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

"$launcher" "$@" &
launcher_pid=$!
if ! window=$(wait_window '^Kelmora Start$' 150); then
    echo "The launcher's window did not appear." >&2
    exit 1
fi
sleep 1 # let the first paint finish
# No window manager runs here: hand the window the keyboard ourselves.
xdotool windowfocus --sync "$window"
import -window "$window" "$shots/login.png"
xdotool type --delay 40 "$DEMO_USER"
xdotool key Tab
xdotool type --delay 40 "$DEMO_PASSWORD"
xdotool key Return

if ! program=$(wait_window '^Kelmora - demo stand-in$' 300); then
    import -window root "$shots/failed.png"
    echo "The main program's window did not appear; the screen: $shots/failed.png" >&2
    exit 1
fi
program_pid=$(xdotool getwindowpid "$program" 2>/dev/null)
sleep 1
import -window "$program" "$shots/kelmora.png"
