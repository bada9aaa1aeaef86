#!/bin/bash
# A start-up message's dimming sheet under a real window manager: the built programs raise their
# first message on their own Xvfb display with openbox, and the sheet must lie over the window the
# message belongs to (its client area), never at the screen's corner over other programs. The
# sheet follows the window when it is moved.
#   tst_overlayplace.sh <KelmoraInstaller> <KelmoraStart>
# KELMORA_SHOTS=<folder> keeps a screenshot of each case there.
set -u
installer=$1
launcher=$2

for tool in Xvfb openbox xdotool xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (Debian: xvfb, openbox, xdotool, x11-utils)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

number=$((100 + RANDOM % 800))
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
done
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
# openbox announces itself on the root window once it manages the screen.
for _ in $(seq 100); do
    xwininfo -root -children 2>/dev/null | grep -q '"Openbox"\|openbox' && break
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
sleep 0.5

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# x y width height of a window's own area, in screen coordinates.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# The first visible window whose name matches, after waiting up to 20 s.
findwindow() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# The sheet covers the window's area: the same rectangle, give or take 2 pixels at each edge.
checkcovers() {
    local name=$1 sheet=$2 window=$3
    read -r sx sy sw sh <<<"$(geometry "$sheet")"
    read -r wx wy ww wh <<<"$(geometry "$window")"
    echo "$name: window $wx,$wy ${ww}x$wh; sheet $sx,$sy ${sw}x$sh"
    local d
    for d in $((sx - wx)) $((sy - wy)) $((sx + sw - wx - ww)) $((sy + sh - wy - wh)); do
        if [ "${d#-}" -gt 2 ]; then
            fail "$name: the sheet ($sx,$sy ${sw}x$sh) does not cover the window ($wx,$wy ${ww}x$wh)"
            return
        fi
    done
}

# runcase <name> <window title> <program> [words...]: runs the program in a fresh home without
# settings, so that its first message comes at start-up.
runcase() {
    local name=$1 title=$2 program=$3
    shift 3
    local home="$work/$name"
    mkdir -p "$home/local"
    HOME="$home" ALLUSERSPROFILE="$home" XDG_CONFIG_HOME="$home/config" \
        QT_QPA_PLATFORM=xcb "$program" "$@" >"$home/out" 2>&1 &
    local pid=$!
    pids+=("$pid")
    local window sheet
    if ! window=$(findwindow "^$title"); then
        fail "$name: the window \"$title\" did not open"
        cat "$home/out"
        return
    fi
    if ! sheet=$(findwindow '^BlockFrm$'); then
        fail "$name: no message sheet appeared"
        return
    fi
    sleep 0.5
    checkcovers "$name" "$sheet" "$window"
    if [ -n "${KELMORA_SHOTS:-}" ]; then
        import -window root "$KELMORA_SHOTS/overlay-$name.png" 2>/dev/null
    fi
    # Moved by the window manager, as a person dragging it would: the sheet goes along.
    xdotool windowmove "$window" 30 40
    sleep 1
    checkcovers "$name, window moved" "$sheet" "$window"
    # The message answered from the keyboard: the window it belongs to has the keyboard again
    # (where the program goes on to another message, or closes, there is nothing to check).
    xdotool key Return
    sleep 1
    if xwininfo -id "$window" >/dev/null 2>&1 \
        && ! xdotool search --onlyvisible --name '^BlockFrm$' >/dev/null 2>&1; then
        local active
        active=$(xdotool getactivewindow 2>/dev/null)
        [ "$active" = "$window" ] \
            || fail "$name: after its message the active window is ${active:-none}, not $window"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# Messages raised by a window that was already up, answered from the keyboard: an install that
# finds its programs current says so of each, and the installer window has the keyboard again. The window
# lays its controls out in proportion to its size, so they are clicked at their share of it.
messagefromwindow() {
    local home="$work/current"
    mkdir -p "$home/programs" "$home/local"
    local name
    for name in Tool.exe Tool.dll Tool.ocx; do
        printf 'build' >"$home/programs/$name"
        touch -d "2026-01-05 08:00" "$home/programs/$name"
        cp -p "$home/programs/$name" "$home/local/$name"
    done
    HOME="$home" ALLUSERSPROFILE="$home" XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=xcb \
        "$installer" "SERVER=$home/programs/" "LOCAL=$home/local/" >"$home/out" 2>&1 &
    local pid=$!
    pids+=("$pid")
    local window
    if window=$(findwindow "^Install New Software"); then
        xdotool windowactivate --sync "$window"
        sleep 0.5
        read -r _ _ width height <<<"$(geometry "$window")"
        local share
        # Select All, Add to List, the install list (all of it highlighted), Install Highlighted.
        for share in "150 851" "99 945" "725 500" "900 945"; do
            read -r fx fy <<<"$share"
            xdotool mousemove --window "$window" $((width * fx / 1000)) $((height * fy / 1000)) click 1
            [ "$share" = "725 500" ] && xdotool key ctrl+a
            sleep 0.5
        done
        if findwindow '^Information$' >/dev/null; then
            # One message a program, one after the other.
            local answered
            for answered in 1 2 3; do
                xdotool key Return
                sleep 1
            done
            local active
            active=$(xdotool getactivewindow 2>/dev/null)
            [ "$active" = "$window" ] || fail "message from its window: afterwards the active window is ${active:-none}, not $window"
        else
            fail "message from its window: no message that the program is current"
        fi
    else
        fail "message from its window: the installer did not open"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

messagefromwindow
runcase installer-without-server-folder "Install New Software" "$installer" "LOCAL=$work/local/"
runcase launcher-without-settings "Kelmora Start" "$launcher"
mkdir -p "$work/launcher-missing-programs-folder"
printf '[Config]\r\nFolder=%s\r\n' "$work/nowhere" >"$work/launcher-missing-programs-folder/KelmoraStart.ini"
runcase launcher-missing-programs-folder "Kelmora Start" "$launcher"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "PASS"
