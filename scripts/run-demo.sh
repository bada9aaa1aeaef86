#!/usr/bin/env bash
# Installs what is missing, builds into build/, makes the demo machine in demo/work/ and starts the
# launcher on it. Without a display it runs under Xvfb, logs in as the demo user by itself and saves
# screenshots of the login panel and of the started program.
#   scripts/run-demo.sh --web   a local update site instead: the installer brings Kelmora.exe up to
#                               date from it over HTTPS (unattended without a display, else the
#                               window's "Web Update" link)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${KELMORA_PACKAGES[@]}"
configure_and_build
"$KELMORA_ROOT/demo/make-demo.sh" "$KELMORA_BUILD"
if [ "${1:-}" = "--web" ]; then
    exec "$KELMORA_ROOT/demo/web-demo.sh" "$KELMORA_BUILD"
fi

work="$KELMORA_ROOT/demo/work"
launcher="$work/local/KelmoraStart"
export ALLUSERSPROFILE="$work/allusers"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$launcher" "$@"
fi

shots="$work/screenshots"
mkdir -p "$shots"
rm -f "$shots/login.png" "$shots/kelmora.png"

export DEMO_USER=demo DEMO_PASSWORD=kelmora
status=0
timeout --kill-after=5 120 xvfb-run -a -s "-screen 0 1024x700x24" \
    "$KELMORA_ROOT/demo/headless-login.sh" "$launcher" "$shots" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "No display: the demo under Xvfb did not finish (status $status)." >&2
    exit "$status"
fi
echo "No display: the demo ran under Xvfb, logged in as '$DEMO_USER' and started the main program."
echo "  login panel:     $shots/login.png"
echo "  started program: $shots/kelmora.png"
