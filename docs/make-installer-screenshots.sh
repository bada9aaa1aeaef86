#!/usr/bin/env bash
# Makes the installer's pictures on a virtual display (Xvfb): the window with an empty server folder,
# with both lists filled, with the backups view, with the server list's popup menu open, and the
# chart that menu makes of the server list by date.
# Usage: docs/make-installer-screenshots.sh [build folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}
helper="$build/tools/screenshothelper/screenshothelper"
cmake --build "$build" --target screenshothelper

work=$(mktemp -d /tmp/kelmora-screens.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/programs" "$work/local" "$work/home"
for name in Kelmora.exe Kelmora-new.exe Kelmora-test.exe Kelmorareports.exe grids.ocx \
            dbxmys.dll libmysql.dll; do
    head -c $((RANDOM * 40)) /dev/zero > "$work/programs/$name"
done
# Three release days, so that the chart by date has something to count.
touch -d "2026-12-01 10:30" "$work/programs/"Kelmora*.exe
touch -d "2026-11-20 09:00" "$work/programs/grids.ocx"
touch -d "2026-10-05 14:00" "$work/programs/"*.dll

shoot() {
    HOME="$work/home" ALLUSERSPROFILE="$work/home" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1024x768x24" "$helper" "$@"
}
shoot empty "$work/empty/" "$work/local/" "$root/docs/installer-empty.png"
shoot filled "$work/programs/" "$work/local/" "$root/docs/installer-filled.png"
shoot popup "$work/programs/" "$work/local/" "$root/docs/installer-popup.png"
shoot chart "$work/programs/" "$work/local/" "$root/docs/installer-chart.png"
# Four earlier builds of Kelmora.exe, a week apart, for the backups view.
mkdir -p "$work/backups"
cp "$work/programs/Kelmora.exe" "$work/backups/Kelmora.exe"
for n in 1 2 3 4; do
    head -c $((3000000 + n * 41000)) /dev/zero > "$work/backups/Kelmora.exe.X0$n"
    touch -d "2026-11-$(printf %02d $((30 - n * 7))) 09:30" "$work/backups/Kelmora.exe.X0$n"
done
shoot backups "$work/programs/" "$work/backups/" "$root/docs/installer-backups.png"
echo "written: docs/installer-empty.png docs/installer-filled.png docs/installer-popup.png" \
    "docs/installer-chart.png docs/installer-backups.png"
