#!/usr/bin/env bash
# Makes the installer's pictures on a virtual display (Xvfb): the window with an empty server folder,
# with both lists filled, with the backups view, with the server list's popup menu open, the chart
# that menu makes of the server list by date, and the window in German with its caption and menu.
# The folders are those of a deployed setup (docs/with-setup-folders.sh).
# Usage: docs/make-installer-screenshots.sh [build folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${KELMORA_SHOT_PROGRAMS-}" ]; then
    exec "$root/docs/with-setup-folders.sh" bash "${BASH_SOURCE[0]}" "$@"
fi
build=${1:-"$root/build"}
helper="$build/tools/screenshothelper/screenshothelper"
cmake --build "$build" --target screenshothelper

programs=$KELMORA_SHOT_PROGRAMS
local=$KELMORA_SHOT_LOCAL
home=$(mktemp -d /tmp/kelmora-screens-home.XXXXXX)
trap 'rm -rf "$home"' EXIT

shoot() {
    HOME="$home" ALLUSERSPROFILE="$home" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1024x768x24" "$helper" "$@"
}
# The same under openbox, which draws the window's caption.
shoot_framed() {
    HOME="$home" ALLUSERSPROFILE="$home" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
            openbox >/dev/null 2>&1 & wm=$!
            sleep 1
            status=0
            "$@" || status=$?
            kill "$wm"
            exit $status
        ' sh "$helper" "$@"
}

# The programs folder is still empty for the first picture.
shoot empty "$programs" "$local" "$root/docs/installer-empty.png"
for name in Kelmora.exe Kelmora-new.exe Kelmora-test.exe Kelmorareports.exe grids.ocx \
            dbxmys.dll libmysql.dll; do
    head -c $((RANDOM * 40)) /dev/zero > "$programs$name"
done
# Three release days, so that the chart by date has something to count.
touch -d "2026-12-01 10:30" "$programs"Kelmora*.exe
touch -d "2026-11-20 09:00" "${programs}grids.ocx"
touch -d "2026-10-05 14:00" "$programs"*.dll
shoot filled "$programs" "$local" "$root/docs/installer-filled.png"
shoot popup "$programs" "$local" "$root/docs/installer-popup.png"
shoot chart "$programs" "$local" "$root/docs/installer-chart.png"
# Four earlier builds of Kelmora.exe in the local folder, a week apart, for the backups view.
cp "${programs}Kelmora.exe" "${local}Kelmora.exe"
for n in 1 2 3 4; do
    head -c $((3000000 + n * 41000)) /dev/zero > "${local}Kelmora.exe.X0$n"
    touch -d "2026-11-$(printf %02d $((30 - n * 7))) 09:30" "${local}Kelmora.exe.X0$n"
done
shoot backups "$programs" "$local" "$root/docs/installer-backups.png"
# German, from the demo's language files in the programs folder's files folder.
mkdir -p "${programs}files/lang_files"
cp "$root"/demo/lang_files/*.lang "${programs}files/lang_files/"
shoot_framed popup "$programs" "$local" "$root/docs/installer-german.png" de "${programs}files"
echo "written: docs/installer-empty.png docs/installer-filled.png docs/installer-popup.png" \
    "docs/installer-chart.png docs/installer-backups.png docs/installer-german.png"
