#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the launcher. Without a display it runs
# under Xvfb and saves a screenshot instead.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${KELMORA_PACKAGES[@]}"
configure_and_build

launcher="$KELMORA_BUILD/launcher/KelmoraStart"
if [ -n "${DISPLAY:-}" ]; then
    exec "$launcher" "$@"
fi

shots="$KELMORA_BUILD/screenshots"
mkdir -p "$shots"
shot="$shots/kelmorastart.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" "${@:3}" & pid=$!
    for _ in $(seq 50); do
        xwininfo -root -tree | grep -q "Kelmora Start" && break
        sleep 0.2
    done
    sleep 1
    import -window root "$2"
    kill $pid; wait $pid 2>/dev/null || true
' _ "$launcher" "$shot" "$@"
echo "No display: the launcher ran under Xvfb. Screenshot: $shot"
