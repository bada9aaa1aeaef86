#!/bin/sh
# Makes the pictures of the message dialogs in docs/ on a virtual X server. With xcompmgr
# installed the blocking sheet is drawn translucent, as on a desktop with compositing; without
# it the sheet is opaque.
# Usage: docs/make-dialog-screenshots.sh [build folder]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build_dir=${1:-$source_dir/build}

[ -f "$build_dir/CMakeCache.txt" ] || cmake -S "$source_dir" -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target dialogshots -j 2

xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    compositor=""
    if command -v xcompmgr >/dev/null 2>&1; then
        xcompmgr & compositor=$!
        sleep 1
    fi
    status=0
    "$1" "$2" || status=$?
    [ -z "$compositor" ] || kill "$compositor"
    exit $status
' sh "$build_dir/tests/dialogs/dialogshots" "$here"
