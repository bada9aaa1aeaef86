#!/bin/sh
# Photographs the launcher's first start, login, location and launch arrangements on a virtual
# screen, with the programs folder and the local folder where a deployed setup has them.
# Usage: docs/make-launcher-screenshots.sh [build folder]   (default: build)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${KELMORA_SHOT_PROGRAMS-}" ]; then
    exec "$top/docs/with-setup-folders.sh" sh "$0" "$@"
fi
build=${1:-"$top/build"}
cmake --build "$build" --target launcher_screenshots
helper="$build/tests/launcher/launcher_screenshots"
for state in login location launch firstrun; do
    xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
        "$helper" "$state" "$top/docs/launcher-$state.png" \
        "$KELMORA_SHOT_PROGRAMS" "$KELMORA_SHOT_LOCAL"
done
