#!/bin/sh
# Photographs the launcher's login, location and launch arrangements on a virtual screen.
# Usage: docs/make-launcher-screenshots.sh [build folder]   (default: build)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
cmake --build "$build" --target launcher_screenshots
helper="$build/tests/launcher/launcher_screenshots"
for state in login location launch firstrun; do
    xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
        "$helper" "$state" "$top/docs/launcher-$state.png"
done
