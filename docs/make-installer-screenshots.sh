#!/usr/bin/env bash
# Makes docs/installer-empty.png and docs/installer-filled.png: the installer window on a virtual
# display (Xvfb), once with an empty server folder and once with both lists filled.
# Usage: docs/make-installer-screenshots.sh [build folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}
helper="$build/installer/screenshothelper"
cmake --build "$build" --target screenshothelper

work=$(mktemp -d /tmp/kelmora-screens.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/programs" "$work/local" "$work/home"
for name in Kelmora.exe Kelmora-new.exe Kelmora-test.exe Kelmorareports.exe grids.ocx \
            dbxmys.dll libmysql.dll; do
    head -c $((RANDOM * 40)) /dev/zero > "$work/programs/$name"
done

shoot() {
    HOME="$work/home" ALLUSERSPROFILE="$work/home" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1024x768x24" "$helper" "$@"
}
shoot empty "$work/empty/" "$work/local/" "$root/docs/installer-empty.png"
shoot filled "$work/programs/" "$work/local/" "$root/docs/installer-filled.png"
echo "written: docs/installer-empty.png docs/installer-filled.png"
